// Short notices over everything: one shared node on the global layer holds the toast pictures.
// Distinct texts come in one a second; each fades in (0.5 s), stays while the next fades in and
// fades out (2.5 s), pushing the older ones up as newer ones arrive. A text already waiting or
// fading in is not queued twice.
//
// The queue is one for the whole load and lives in the global view (`ToastState`), not in the
// toast node, so a rebuilt load starts empty and nothing points into a scene that has gone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/EventArgs.h"
#include "eng/Node.h"

namespace rarov {

// The toast queue: the shared toast node, the texts still to show (the one fading in now first)
// and the toast pictures on screen, oldest first. Only weak handles to nodes: the scene owns them.
struct ToastState {
    std::weak_ptr<eng::Node> node;
    std::vector<std::string> tbToastTxt;
    std::vector<std::weak_ptr<eng::Node>> tbToastBG;
};

class Toast : public eng::Node {
public:
    static constexpr const char* TAG = "Toast";
    static constexpr int kZOrder = 9999999;
    static constexpr float kFadeIn = 0.5f;
    static constexpr float kFadeOut = 2.5f;
    // The wait before fading in while another toast is on screen.
    static constexpr float kQueueWait = 0.5f;
    static constexpr float kPushUp = 80;
    static constexpr float kPushUpTime = 0.4f;
    static constexpr float kFontSize = 26;
    static constexpr float kHeight = 70;
    static constexpr float kMinWidth = 476;
    static constexpr float kTextMargin = 50;
    // The most characters a toast shows: the widest one holds about this many at half its font
    // size, which is as far as it shrinks a text and stays readable. A longer text is cut.
    static constexpr std::size_t kMaxChars = 100;

    // Ignores a record without text or parent, a blank text and a text already pending.
    static void showToast(const std::shared_ptr<ToastState>& state, const ToastArgs& args);
    // Every toast and every pending text goes at once.
    static void removeToast(ToastState& state);

    // The shared node while toasts are on screen; null otherwise.
    static std::shared_ptr<Toast> getToastNode(const ToastState& state);

protected:
    Toast() = default;

private:
    static std::shared_ptr<Toast> ensureNode(ToastState& state, eng::Node& parent);
    // Makes and animates the picture of the first pending text.
    static void showFirstPending(const std::shared_ptr<ToastState>& state, Toast& node);
    static std::shared_ptr<eng::Node> createPicture(const std::string& text);
    static void onFadedIn(const std::weak_ptr<ToastState>& state, const std::weak_ptr<Toast>& node);
    static void onFadedOut(const std::weak_ptr<ToastState>& state, const std::weak_ptr<Toast>& node,
                           eng::Node* picture);
};

}  // namespace rarov
