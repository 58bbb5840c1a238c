/*
 * Sets up the insurance list and fetches what it shows. init binds the layout, hides the row
 * templates and then asks the server; a missing widget ends it with an error before a request is
 * sent. The reply goes into the cached record first, and the rows are rebuilt from there, so the
 * record is the only path from the network to the list.
 */
#include "modules/game/normalgame/vokcomponents/InsuranceDetail.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/CMD.h"
#include "eng/ui/ListView.h"
#include "eng/ui/Widget.h"
#include "modules/game/normalgame/vokcomponents/RecordInDesk.h"
#include "net/Net.h"
#include "runtime/Runtime.h"

namespace rarov {

eng::ErrorOr<void> InsuranceDetail::init(RecordInDesk& parent) {
    _parent = parent.weak_from_this();
    ENG_TRY(gui, table::loadLayout("jsonInsuranceDetail"));
    _layoutFile = table::resPath("jsonInsuranceDetail");
    ENG_TRY(listview_risk, refs().need<eng::ui::ListView>("listview_risk"));
    ENG_TRY_VOID(refs().needAll({"panel_insurance", "panel_multi_card", "panel_divide_pool"}));
    // The templates only lend their looks to the rows.
    for (const char* name : {"panel_insurance", "panel_multi_card", "panel_divide_pool"})
        refs().find(name)->setVisible(false);
    gui->setContentSize(listview_risk->getContentSize());
    initLocalUITxt();
    getRiskControlDetail();
    return {};
}

void InsuranceDetail::setListViewContentSize(eng::Size size) {
    gui->setContentSize(size);
    listview_risk->setContentSize(size);
    listview_risk->setPosition(0, 0);
}

void InsuranceDetail::getRiskControlDetail() {
    auto parent = _parent.lock();
    Runtime* rt = Runtime::peek();
    if (!parent || !rt || !rt->cache || !rt->gameNet) return;
    Record& rec = rt->cache->record;
    const int type = parent->getCurrentTabRecordType();
    // With no page selected the page count is used, which is the last page when pages count from
    // 1; 0 means there is nothing to ask about.
    const std::int64_t index = rec.getSelIndexByType(type).value_or(rec.getPageCountByType(type));
    if (index == 0) return;
    auto page = rec.getDataByIndex(index, type);
    if (!page) return;
    auto desk = table::desk();
    NetRequest req;
    req.cmd = CMD::CMD_RISK_DETAIL_REQ;
    req.body = nlohmann::json::object();
    if (page->hand_id) req.body["hand_id"] = *page->hand_id;
    if (auto round = desk ? desk->getRoundId() : std::nullopt) req.body["round_id"] = *round;
    // weak_from_this works here because create already holds the object in a shared_ptr when it
    // calls init; called from the constructor it would yield an empty pointer.
    req.callback = [weak = weak_from_this()](const NetReply& reply) {
        if (reply.ret != 0) {
            table::toast(table::errorText(reply.ret));
            return;
        }
        // Stored whether or not the list is still there to show it.
        if (Runtime* r = Runtime::peek(); r && r->cache) r->cache->record.updateRiskDetailData(reply.model.get());
        if (auto self = weak.lock()) self->updateListviewRisk();
    };
    _requested = true;
    rt->gameNet->send(std::move(req));
}

}  // namespace rarov
