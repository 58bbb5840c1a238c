// The voice and insurance sub-controllers as the table controller makes them with every table
// view. Where one is not built, an inert one stands in: it puts an empty layer on the table view
// and registers nothing, so the events that would reach it stay unhandled.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cache/ChatRecord.h"
#include "framework/vc/IController.h"

namespace rarov {

// The voice clips (`VoicePlayController`): recording, upload and the playback queue.
class TableVoice : public IController {
public:
    static constexpr const char* TAG = "TableVoice";
    // Queues another player's clip for playback.
    virtual void addVoice(const cache::VoiceData& voice) = 0;
    // A clip tapped in the chat log: cuts the clip that sounds and plays this one now.
    virtual void playClip(const cache::VoiceData& voice) = 0;

protected:
    TableVoice() = default;
};

// The all-in insurance and several runs (`RiskController`).
class TableInsurance : public IController {
public:
    static constexpr const char* TAG = "TableInsurance";

protected:
    TableInsurance() = default;
};

// An empty layer named after the stand-in, so a dump of the table shows where it stands.
std::shared_ptr<IView> inertSubControllerLayer(const char* name);

class InertVoice : public TableVoice {
public:
    static constexpr const char* TAG = "InertVoice";
    void addVoice(const cache::VoiceData&) override {}
    void playClip(const cache::VoiceData&) override {}

protected:
    std::shared_ptr<IView> onInitView() override { return inertSubControllerLayer(TAG); }
};

}  // namespace rarov
