// The recording overlay over the table: a card with a microphone and a seconds counter while a
// clip is recorded, and in its place a cancel picture while the finger is off the talk button.
// The layer itself is full-screen and takes no touches, so the held talk button keeps its touch.
#pragma once

#include <functional>
#include <memory>

#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"
#include "framework/vc/IView.h"

namespace rarov {

class VoicePlayView : public IView {
public:
    static constexpr const char* TAG = "VoicePlayView";
    static constexpr int kOverlayZ = 20000;
    static constexpr int kCounterZ = 2;
    static constexpr float kMicFrame = 0.4f;
    static constexpr int kMicFrames = 4;

    static std::shared_ptr<VoicePlayView> create();

    void startRecordVoice();
    void stopRecordVoice();
    void changeVoiceToCancel();
    void changeVoiceToRecord();

    // Run once when the view leaves the scene with its table view.
    void setOnGone(std::function<void()> fn) { _onGone = std::move(fn); }
    void onExit() override;

    // The overlay's parts while it shows; null otherwise.
    const std::shared_ptr<eng::ui::Widget>& recordCard() const { return _card; }
    const std::shared_ptr<eng::ui::Widget>& cancelCard() const { return _cancel; }
    const std::shared_ptr<eng::ui::Text>& counter() const { return _counter; }

private:
    VoicePlayView() = default;
    void countUp();

    std::shared_ptr<eng::ui::Widget> _gui;
    std::shared_ptr<eng::ui::Widget> _card;
    std::shared_ptr<eng::ui::Widget> _cancel;
    std::shared_ptr<eng::ui::Text> _counter;
    int _seconds = 0;
    std::function<void()> _onGone;
};

}  // namespace rarov
