#include "modules/game/normalgame/dialog/DialogBase.h"

#include "common/ET.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/ui/LayoutReader.h"
#include "framework/Functions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/dialog/DialogLooks.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// Fades reach a node's children only through nodes that cascade, so the open animation makes the
// whole dialog cascade.
void cascadeOpacity(eng::Node& node) {
    node.setCascadeOpacityEnabled(true);
    for (const auto& child : node.getChildren()) cascadeOpacity(*child);
}

}  // namespace

DialogBase::DialogBase(const DialogOpenParams& params) : _bgColor(params.bgColor) { setName(params.name); }

void DialogBase::logFailure(const std::string& name, const std::string& reason) {
    loge("the dialog '" + name + "' cannot be shown: " + reason, TAG);
}

eng::ErrorOr<void> DialogBase::construct(const DialogOpenParams& params) {
    winSize = eng::Director::getInstance()->getWinSize();
    setContentSize(winSize);
    addChild(eng::LayerColor::create(_bgColor.value_or(kDefaultBgColor), winSize.width, winSize.height), -1);
    return init(params);
}

eng::ErrorOr<void> DialogBase::init(const DialogOpenParams& params) {
    setName(params.name);
    initModel(params.data);
    addActionNode();
    ENG_TRY_VOID(createUI(params.jsonFile));
    ENG_TRY_VOID(initUI());
    initWithData(params.data);
    initAni();
    changeStyle();
    return {};
}

void DialogBase::initModel(const std::any& data) {
    // The confirm box is the one dialog of the ordinary table whose data can make it modal; a
    // dialog with modal data of its own reads it in its own initModel.
    const auto* tips = std::any_cast<SimpleTipsData>(&data);
    isModel = tips && tips->is_model;
}

void DialogBase::addActionNode() {
    actionNode = eng::Node::create();
    actionNode->setName("actionNode");
    actionNode->setContentSize(winSize);
    actionNode->setAnchorPoint({0.5f, 0.5f});
    actionNode->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(actionNode, 0);
}

eng::ErrorOr<void> DialogBase::createUI(const std::optional<std::string>& jsonFile) {
    ENG_TRY(gui, createRoot(jsonFile));
    if (!gui) return eng::fail("the dialog has no layout");
    initRoot();
    return {};
}

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> DialogBase::createRoot(const std::optional<std::string>& jsonFile) {
    if (!jsonFile) return loadLayoutOf("jsonSimpleTipsDialog");
    _layoutFile = *jsonFile;
    auto loaded = eng::ui::LayoutReader::getInstance()->load(*jsonFile);
    if (!loaded) return loaded.error();
    return loaded->root;
}

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> DialogBase::loadLayoutOf(const char* resKey) {
    _layoutFile = table::resPath(resKey);
    if (_layoutFile.empty()) _layoutFile = resKey;
    return table::loadLayout(resKey);
}

void DialogBase::initRoot() {
    gui->setPosition(0, 0);
    actionNode->addChild(gui);
    // The layout takes every touch that none of its controls takes, so nothing reaches the table
    // beneath; on a dialog that is not modal such a tap closes it.
    gui->setTouchEnabled(true);
    gui->setSwallowTouches(true);
    if (!isModel) addButtonEvent(gui.get(), bindSelf<DialogBase>([](DialogBase& d, eng::ui::Widget*) { d.close(); }));
}

void DialogBase::initAni() { playOpenAnimation(kOpenScale); }

void DialogBase::playOpenAnimation(float scale) {
    cascadeOpacity(*actionNode);
    actionNode->stopAllActions();
    actionNode->setOpacity(0);
    actionNode->setScale(scale);
    actionNode->runAction(
        eng::Spawn::create(eng::FadeIn::create(kOpenSeconds), eng::ScaleTo::create(kOpenSeconds, 1.0f)));
}

void DialogBase::changeStyle() {
    styleWidget("dialog_bg_9scale", "global_dialog_bg");
    styleWidget("img_dialog_inner_bg", "global_dialog_content_bg");
}

void DialogBase::styleWidget(const std::string& widgetName, const std::string& resKey) {
    if (auto w = refs().find(widgetName)) styleWidget(w, resKey);
}

void DialogBase::styleWidget(const std::shared_ptr<eng::Node>& widget, const std::string& resKey) {
    looks::styleAs(widget, StyleKey(resKey));
}

void DialogBase::unstyleWidget(const std::shared_ptr<eng::Node>& widget) {
    if (!widget) return;
    table::bus().dispatch<ET::TABLE_POKER_REMOVE_WIDGET_STYLE>(TablePokerRemoveWidgetStyleArgs{widget});
}

void DialogBase::close() { table::bus().dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{getName()}); }

void DialogBase::remove() { removeFromParent(true); }

}  // namespace rarov
