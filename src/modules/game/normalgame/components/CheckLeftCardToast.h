// The notices that a player paid to see the rest of the board: stacked toasts in the middle of
// the table, at most three on screen. Each fades in, stays 3 s and fades out; a newer one pushes
// those on screen up by a toast's height, and a fourth sends the oldest away in 0.2 s. A name
// that waits is not queued twice.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/Node.h"
#include "eng/WeakFactory.h"

namespace rarov {

class CheckLeftCardToast {
public:
    static constexpr const char* TAG = "CheckLeftCardToast";
    static constexpr std::size_t kMaxOnScreen = 3;
    static constexpr float kHeight = 90;
    static constexpr float kMinWidth = 500;
    static constexpr float kPadding = 30;
    static constexpr float kFontSize = 26;
    static constexpr float kMove = 0.4f;
    static constexpr float kPushOut = 0.2f;
    static constexpr float kFadeIn = 0.5f;
    static constexpr float kStay = 3;
    static constexpr double kDefaultFadeOut = 2.5;
    static constexpr int kZOrder = 99999999;
    // The nick is cut to 7 units of the font size.
    static constexpr int kNickUnits = 7;

    explicit CheckLeftCardToast(std::weak_ptr<eng::Node> parent) : parent(std::move(parent)) {}
    ~CheckLeftCardToast();

    void showLeftCardToast(const std::string& txt, std::optional<double> time);
    void removeLeftCardToast();

    std::weak_ptr<eng::Node> parent;
    std::vector<std::shared_ptr<eng::Node>> toastLeftCardLabelT;
    std::vector<std::string> toastLeftCardTxtT;

private:
    void bringIn(double fadeOut);
    std::shared_ptr<eng::Node> makeToast(const std::string& nick) const;

    eng::WeakFactory<CheckLeftCardToast> _weak{this};
};

}  // namespace rarov
