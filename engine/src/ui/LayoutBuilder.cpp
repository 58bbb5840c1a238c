// Builds a fresh widget tree from a compiled layout description. The description is already
// checked, so the only problems left are pictures and fonts that cannot be had: a warning, or the
// end of the build when the reader is strict.
#include <optional>
#include <utility>

#include "LayoutDesc.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Texture.h"
#include "eng/ui/Button.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/PageView.h"
#include "eng/ui/Slider.h"
#include "eng/ui/TextAtlas.h"
#include "eng/ui/TextBMFont.h"
#include "eng/ui/TextField.h"

namespace eng::ui::layout_detail {

namespace {

std::string inQuotes(const std::string& s) { return "'" + s + "'"; }

// Only values present in the description are applied; the others keep the defaults of the Text.
void applyTextStyle(Text& t, const TextStyle& s) {
    if (s.font) t.setFontName(*s.font);
    if (s.fontSize) t.setFontSize(*s.fontSize);
    if (s.textColor) t.setTextColor(*s.textColor);
    if (s.hAlign) t.setTextHorizontalAlignment(*s.hAlign);
    if (s.vAlign) t.setTextVerticalAlignment(*s.vAlign);
    if (s.areaSize) t.setTextAreaSize(*s.areaSize);
    if (s.outline) t.enableOutline(s.outline->first, s.outline->second);
    if (s.shadow) t.enableShadow(s.shadow->first, s.shadow->second);
    if (s.text) t.setString(*s.text);
}

// Called before the pictures are loaded, so that their renderers are made in the right mode from
// the start instead of being rebuilt.
template <class W>
void applyPictureStyle(W& w, const PictureStyle& s) {
    w.setScale9Enabled(s.scale9);
    w.setCapInsets(s.capInsets);
}

// Content-sized widgets: the file's size holds when they do not adapt, are nine-sliced, or lack
// their picture (so children and the touch area stay where they were meant to be).
template <class W>
void applyContentSize(W& w, const WidgetDesc& d, bool fixed) {
    // Without a size in the description the widget keeps the one it worked out for itself.
    if (!d.size) return;
    if (fixed || !d.adaptSize) {
        // While adapting is on, a loaded picture's size wins over a custom one, as in ImageView
        // and CheckBox, so it is turned off for the described size to hold.
        w.ignoreContentAdaptWithSize(false);
        w.setContentSize(*d.size);
    }
}

// Turns one description into a widget tree by recursion: make creates the widget with what is
// special to its kind, and build adds the common properties and the children. Picture problems all
// go through missing, which decides between a warning and an error.
class Builder {
public:
    Builder(const std::string& file, bool strict, std::vector<std::string>& warnings)
        : _file(file), _strict(strict), _warnings(warnings) {}

    ErrorOr<std::shared_ptr<Widget>> build(const WidgetDesc& d) {
        ENG_TRY(auto w, make(d));
        // Replaces the kind that the widget's constructor set with the name used in the
        // description.
        w->setWidgetKind(d.kindName);
        w->setName(d.name);
        w->setTag(d.tag);
        w->setAnchorPoint(d.anchor);
        // For a child of a linear Layout this is only a starting point, as the parent's doLayout
        // moves it.
        w->setPosition(d.position);
        w->setScale(d.scaleX, d.scaleY);
        w->setRotation(d.rotation);
        w->setLocalZOrder(d.z);
        w->setVisible(d.visible);
        w->setOpacity(d.opacity);
        w->setColor(d.color);
        // The cascade and touch flags are set both ways, because some constructors turn them on,
        // CheckBox among them.
        w->setCascadeOpacityEnabled(d.cascadeOpacity);
        w->setCascadeColorEnabled(d.cascadeColor);
        w->setTouchEnabled(d.touchEnabled);
        w->setSwallowTouches(d.swallowTouches);
        // Only the off value is applied here and for bright; otherwise the fresh widget keeps its
        // own state.
        if (!d.enabled) w->setEnabled(false);
        if (!d.bright) w->setBright(false);
        w->setClippingEnabled(d.clipping);
        w->setCallbackName(d.callbackName);
        w->setLayoutParameter(d.layoutParameter);
        for (const auto& c : d.children) {
            // Each child is complete, with its whole subtree, before it is added. An error in any
            // of them ends the build of all its ancestors, so no partial tree is returned.
            ENG_TRY(auto child, build(c));
            // Children are added in the order of the description. A Panel with a linear layout
            // also marks itself dirty here, so it is arranged on its first visit.
            w->addChild(child, c.z);
        }
        return w;
    }

private:
    using Made = ErrorOr<std::shared_ptr<Widget>>;

    // Reports a picture (or font) that could not be had: the end of the build when strict.
    ErrorOr<void> missing(const WidgetDesc& d, const std::string& what, const std::string& name, TextureResType type) {
        std::string reason;
        // The kind of resource in `what` is used only for local files; a Plist name is reported as
        // a sprite frame.
        if (type == TextureResType::Plist) {
            reason = "sprite frame " + inQuotes(name) + " not found";
        } else if (Director::getInstance()->getFileUtils()->isFileExist(name)) {
            // The file is there but gave no usable picture or font, which is reported differently
            // from a wrong path.
            reason = what + " " + inQuotes(name) + " cannot be read";
        } else {
            reason = what + " " + inQuotes(name) + " not found";
        }
        // For file "menu", path "ok" and picture "a.png" the message reads: menu: widget 'ok':
        // picture 'a.png' not found.
        std::string message = _file + ": widget " + inQuotes(d.path) + ": " + reason;
        // A strict build returns the message as its error and adds nothing to the warnings.
        if (_strict) return fail(std::move(message));
        _warnings.push_back(std::move(message));
        return {};
    }

    // Loads a picture with the widget's setter `load`; an empty name means none. The value says
    // whether it was had.
    template <class W>
    ErrorOr<bool> picture(const WidgetDesc& d, const std::string& name, TextureResType type, W& widget,
                          bool (W::*load)(const std::string&, TextureResType)) {
        // No name is not a problem and gives no warning, but callers still see false and so use
        // the described size.
        if (name.empty()) return false;
        if ((widget.*load)(name, type)) return true;
        // When strict, the error leaves from here; otherwise the warning is noted and the caller
        // goes on without the picture.
        ENG_TRY_VOID(missing(d, "picture", name, type));
        return false;
    }

    Made make(const WidgetDesc& d) {
        // The kind must match the alternative held in props: std::get throws on a mismatch.
        switch (d.kind) {
        case Kind::Panel: return makePanel(d, std::get<PanelProps>(d.props));
        case Kind::ImageView: return makeImage(d, std::get<ImageProps>(d.props));
        case Kind::Button: return makeButton(d, std::get<ButtonProps>(d.props));
        case Kind::Label: {
            auto w = Text::create();
            applyTextStyle(*w, std::get<LabelProps>(d.props).text);
            // Text has no picture that could be missing, so adaptSize alone decides whether the
            // described size is used.
            applyContentSize(*w, d, false);
            return std::shared_ptr<Widget>(w);
        }
        case Kind::LabelAtlas: return makeAtlas(d, std::get<AtlasProps>(d.props));
        case Kind::LabelBMFont: return makeBMFont(d, std::get<BMFontProps>(d.props));
        case Kind::CheckBox: return makeCheckBox(d, std::get<CheckBoxProps>(d.props));
        case Kind::LoadingBar: return makeLoadingBar(d, std::get<LoadingBarProps>(d.props));
        case Kind::Slider: return makeSlider(d, std::get<SliderProps>(d.props));
        case Kind::ScrollView:
        case Kind::ListView:
        case Kind::PageView: return makeScroller(d, std::get<ScrollProps>(d.props));
        case Kind::TextField: return makeTextField(d, std::get<TextFieldProps>(d.props));
        case Kind::RichText: return makeRichText(d, std::get<RichTextProps>(d.props));
        case Kind::Node: {
            // A plain container has nothing to take a size from, so a missing size becomes the
            // default Size.
            auto w = Widget::create();
            w->setContentSize(d.size.value_or(Size()));
            return w;
        }
        }
        // Reached only by a kind value outside the cases above; it is an error whether or not the
        // build is strict.
        return fail(_file + ": widget " + inQuotes(d.path) + ": unknown kind");
    }

    Made makePanel(const WidgetDesc& d, const PanelProps& p) {
        auto w = Layout::create();
        w->setBackGroundColorType(p.colorType);
        if (p.color) w->setBackGroundColor(*p.color);
        // The setter takes both ends of the gradient, so an end that is not given is filled with
        // the panel's current value.
        if (p.startColor || p.endColor)
            w->setBackGroundColor(p.startColor.value_or(w->getBackGroundStartColor()),
                                  p.endColor.value_or(w->getBackGroundEndColor()));
        if (p.colorVector) w->setBackGroundColorVector(*p.colorVector);
        if (p.colorOpacity) w->setBackGroundColorOpacity(*p.colorOpacity);
        w->setBackGroundImageScale9Enabled(p.style.scale9);
        w->setBackGroundImageCapInsets(p.style.capInsets);
        // Whether the image was found does not matter to the panel, whose size comes only from the
        // description.
        ENG_TRY_VOID(picture(d, p.image, p.style.resType, *w, &Layout::setBackGroundImage));
        w->setLayoutType(p.layoutType);
        // Setting the size last refreshes the background once more, so the colour and the image
        // fit the final box.
        w->setContentSize(d.size.value_or(Size()));
        return std::shared_ptr<Widget>(w);
    }

    Made makeImage(const WidgetDesc& d, const ImageProps& p) {
        auto w = ImageView::create();
        applyPictureStyle(*w, p.style);
        ENG_TRY(bool found, picture(d, p.image, p.style.resType, *w, &ImageView::loadTexture));
        // With adaptSize on, a described size of 120x40 and a plain 64x64 picture, the view
        // becomes 64x64. If the picture is missing or nine-sliced it is 120x40.
        applyContentSize(*w, d, p.style.scale9 || !found);
        return std::shared_ptr<Widget>(w);
    }

    Made makeButton(const WidgetDesc& d, const ButtonProps& p) {
        auto w = Button::create();
        applyPictureStyle(*w, p.style);
        auto t = p.style.resType;
        // Only the normal picture decides about the size; a missing pressed or disabled one just
        // gives a warning or error.
        ENG_TRY(bool found, picture(d, p.normal, t, *w, &Button::loadTextureNormal));
        ENG_TRY_VOID(picture(d, p.pressed, t, *w, &Button::loadTexturePressed));
        ENG_TRY_VOID(picture(d, p.disabled, t, *w, &Button::loadTextureDisabled));
        const TextStyle& s = p.title;
        if (s.font) w->setTitleFontName(*s.font);
        if (s.fontSize) w->setTitleFontSize(*s.fontSize);
        // The title takes a colour without alpha, so the alpha of the text colour is dropped.
        if (s.textColor) w->setTitleColor(Color3B(s.textColor->r, s.textColor->g, s.textColor->b));
        // The alignments are set as a pair; when only one is given the other becomes centred.
        if (s.hAlign || s.vAlign)
            w->setTitleAlignment(s.hAlign.value_or(TextHAlignment::Center), s.vAlign.value_or(TextVAlignment::Center));
        if (s.text) w->setTitleText(*s.text);
        if (p.pressedAction) w->setPressedActionEnabled(*p.pressedAction);
        if (p.zoomScale) w->setZoomScale(*p.zoomScale);
        applyContentSize(*w, d, p.style.scale9 || !found);
        return std::shared_ptr<Widget>(w);
    }

    Made makeAtlas(const WidgetDesc& d, const AtlasProps& p) {
        auto w = TextAtlas::create();
        if (!p.charMap.empty()) {
            // TextAtlas takes any name; asking the cache first tells a missing picture.
            if (!Director::getInstance()->getTextureCache()->addImage(p.charMap)) {
                // In a lenient build the atlas is still returned, but without its text, since
                // setProperty is skipped.
                ENG_TRY_VOID(missing(d, "picture", p.charMap, TextureResType::Local));
            } else {
                w->setProperty(p.text, p.charMap, p.itemWidth, p.itemHeight, p.startChar);
            }
        }
        return std::shared_ptr<Widget>(w);
    }

    Made makeBMFont(const WidgetDesc& d, const BMFontProps& p) {
        auto w = TextBMFont::create();
        if (!p.fntFile.empty() && !w->setFntFile(p.fntFile))
            ENG_TRY_VOID(missing(d, "font", p.fntFile, TextureResType::Local));
        // The text is set even when the font was missing, so the widget still holds its string.
        w->setString(p.text);
        return std::shared_ptr<Widget>(w);
    }

    Made makeCheckBox(const WidgetDesc& d, const CheckBoxProps& p) {
        auto w = CheckBox::create();
        auto t = p.style.resType;
        // The normal background is the part CheckBox takes its size from, so its result alone
        // decides whether the described size is forced below.
        ENG_TRY(bool found, picture(d, p.normal, t, *w, &CheckBox::loadTextureBackGround));
        ENG_TRY_VOID(picture(d, p.pressed, t, *w, &CheckBox::loadTextureBackGroundSelected));
        ENG_TRY_VOID(picture(d, p.cross, t, *w, &CheckBox::loadTextureFrontCross));
        ENG_TRY_VOID(picture(d, p.disabled, t, *w, &CheckBox::loadTextureBackGroundDisabled));
        ENG_TRY_VOID(picture(d, p.crossDisabled, t, *w, &CheckBox::loadTextureFrontCrossDisabled));
        // This sets the initial state silently, as setSelected does not call the event callback.
        w->setSelected(p.selected);
        applyContentSize(*w, d, !found);
        return std::shared_ptr<Widget>(w);
    }

    Made makeLoadingBar(const WidgetDesc& d, const LoadingBarProps& p) {
        auto w = LoadingBar::create();
        applyPictureStyle(*w, p.style);
        w->setDirection(p.direction);
        // The nine-slice style and the direction are already set when the picture arrives.
        ENG_TRY(bool found, picture(d, p.image, p.style.resType, *w, &LoadingBar::loadTexture));
        w->setPercent(p.percent);
        applyContentSize(*w, d, p.style.scale9 || !found);
        return std::shared_ptr<Widget>(w);
    }

    Made makeSlider(const WidgetDesc& d, const SliderProps& p) {
        auto w = Slider::create();
        applyPictureStyle(*w, p.style);
        auto t = p.style.resType;
        // The bar is the slider's main picture; the progress bar and ball pictures have no say in
        // the size.
        ENG_TRY(bool found, picture(d, p.bar, t, *w, &Slider::loadBarTexture));
        ENG_TRY_VOID(picture(d, p.progressBar, t, *w, &Slider::loadProgressBarTexture));
        ENG_TRY_VOID(picture(d, p.ballNormal, t, *w, &Slider::loadSlidBallTextureNormal));
        ENG_TRY_VOID(picture(d, p.ballPressed, t, *w, &Slider::loadSlidBallTexturePressed));
        ENG_TRY_VOID(picture(d, p.ballDisabled, t, *w, &Slider::loadSlidBallTextureDisabled));
        // The maximum goes in before the value, so that the value is set against the described
        // range and not the default one.
        w->setMaxPercent(p.maxPercent);
        w->setPercent(p.percent);
        applyContentSize(*w, d, p.style.scale9 || !found);
        return std::shared_ptr<Widget>(w);
    }

    Made makeScroller(const WidgetDesc& d, const ScrollProps& p) {
        // The settings shared by the three kinds are applied through this base pointer; the ones
        // only a list has are made on the concrete type first.
        std::shared_ptr<ScrollView> w;
        if (d.kind == Kind::ListView) {
            auto list = ListView::create();
            list->setItemsMargin(p.itemsMargin);
            if (p.itemsGravity) list->setGravity(*p.itemsGravity);
            list->setBackGroundImageScale9Enabled(p.style.scale9);
            list->setBackGroundImageCapInsets(p.style.capInsets);
            // A list without its image is still built in a lenient build. Its size comes from the
            // description in any case, so the result is not kept.
            ENG_TRY_VOID(picture(d, p.image, p.style.resType, *list, &ListView::setBackGroundImage));
            w = list;
        } else if (d.kind == Kind::PageView) {
            w = PageView::create();
        } else {
            w = ScrollView::create();
        }
        // The described direction is not applied to a PageView, which keeps the one it was created
        // with.
        if (d.kind != Kind::PageView) w->setDirection(p.direction);
        w->setBounceEnabled(p.bounce);
        w->setInertiaScrollEnabled(p.inertia);
        w->setContentSize(d.size.value_or(Size()));
        if (p.innerSize) w->setInnerContainerSize(*p.innerSize);
        return std::shared_ptr<Widget>(w);
    }

    Made makeTextField(const WidgetDesc& d, const TextFieldProps& p) {
        auto w = TextField::create();
        const TextStyle& s = p.text;
        if (s.font) w->setFontName(*s.font);
        if (s.fontSize) w->setFontSize(*s.fontSize);
        if (s.textColor) w->setTextColor(*s.textColor);
        if (p.placeholder) w->setPlaceHolder(*p.placeholder);
        if (p.placeholderColor) w->setPlaceHolderColor(*p.placeholderColor);
        if (p.passwordChar) w->setPasswordStyleText(*p.passwordChar);
        w->setPasswordEnabled(p.password);
        // Zero or less means that no limit is set, and the widget's own setting stays.
        if (p.maxLength > 0) {
            w->setMaxLength(p.maxLength);
            w->setMaxLengthEnabled(true);
        }
        // The text comes after the password and length settings, so they are already in force when
        // it arrives.
        if (s.text) w->setString(*s.text);
        applyContentSize(*w, d, false);
        return std::shared_ptr<Widget>(w);
    }

    Made makeRichText(const WidgetDesc& d, const RichTextProps& p) {
        auto w = RichText::create();
        w->setVerticalSpace(p.verticalSpace);
        for (const auto& e : p.elements) {
            switch (e.type) {
            case RichElement::Type::Text:
                w->pushBackElement(RichElementText::create(e.tag, e.color, e.opacity, e.text, e.font, e.fontSize));
                break;
            case RichElement::Type::Image:
                // The cache is asked first so that a missing picture is noticed before an element
                // is made for it.
                if (!Director::getInstance()->getTextureCache()->addImage(e.text)) {
                    ENG_TRY_VOID(missing(d, "picture", e.text, TextureResType::Local));
                    // Leaves the switch, not the loop: a lenient build drops this one element and
                    // goes on with the next.
                    break;
                }
                w->pushBackElement(RichElementImage::create(e.tag, e.color, e.opacity, e.text));
                break;
            case RichElement::Type::NewLine:
                w->pushBackElement(RichElementNewLine::create(e.tag, e.color, e.opacity));
                break;
            }
        }
        // Applied after the elements are in; the described size is used only when the widget does
        // not adapt.
        applyContentSize(*w, d, false);
        return std::shared_ptr<Widget>(w);
    }

    // The file name and the warnings list are held by reference, so both must outlive the builder.
    const std::string& _file;
    bool _strict;
    std::vector<std::string>& _warnings;
};

}  // namespace

ErrorOr<std::shared_ptr<Widget>> buildLayout(const WidgetDesc& root, const std::string& file, bool strict,
                                             std::vector<std::string>& warnings) {
    // The builder lives only for this call. Warnings are added to the caller's list, which is not
    // cleared first.
    return Builder(file, strict, warnings).build(root);
}

}  // namespace eng::ui::layout_detail
