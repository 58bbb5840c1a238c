// My own card ("mygamer"): name (my remark on myself when I keep one), id, gold, diamonds, the
// statistics unmasked and the head. No expressions, remark or manager buttons, and no fading.
#pragma once

#include "modules/game/normalgame/dialog/GamerInDeskOther.h"

namespace rarov {

class GamerInDeskMy : public GamerInDeskOther {
public:
    static constexpr const char* TAG = "GamerInDeskMy";
    static constexpr float kIdGap = 20;
    static constexpr float kGoldGap = 5;
    static constexpr float kDiamondMarkGap = 20;
    static constexpr float kDiamondGap = 10;

    void setInfoOpacity() override {}
    void resumeInfoOpacity() override {}
    void checkIsSelf() override {}
    void setInteractPhiz() override {}
    void clickInteractPhiz(int) override {}
    void diferentHandler() override {}

protected:
    explicit GamerInDeskMy(const DialogOpenParams& params) : GamerInDeskOther(params) {}
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    void initLocalUITxt() override;
    void fill(std::int64_t uin, const CardProfile& profile, const std::string& openid) override;

private:
    std::shared_ptr<eng::ui::Text> lbl_ID, lbl_gold, lbl_diamond;
    std::shared_ptr<eng::ui::Widget> img_diamond, img_gold;
};

}  // namespace rarov
