// The four sub-controllers a table controller makes with every table view: table prompts, voice
// clips, all-in insurance and the dialog manager. Each is a controller of its own, shown on the
// table view at its z-order, which registers its handlers when it is shown and drops them with
// clearModuleEvent. The table controller registers its own handlers after theirs, so it serves an
// id they share.
//
// Until their issues land, the inert voice and insurance stand in (the inert dialog manager serves a
// table kind without dialogs): each puts an empty layer on the table view and registers nothing,
// so the events that would reach them stay unhandled.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cache/ChatRecord.h"
#include "framework/vc/IController.h"

namespace google::protobuf {
class Message;
}

namespace rarov {

// The table prompts (`PromptController`): the top and middle prompt lines.
class TablePrompts : public IController {
public:
    static constexpr const char* TAG = "TablePrompts";

protected:
    TablePrompts() = default;
};

// The voice clips (`VoicePlayController`): recording, upload and the playback queue.
class TableVoice : public IController {
public:
    static constexpr const char* TAG = "TableVoice";
    virtual std::optional<cache::ChatRecord> getChatRecord(const google::protobuf::Message& chat) = 0;
    virtual std::optional<cache::VoiceData> getVoiceData(const google::protobuf::Message& chat) = 0;
    virtual void addVoice(const cache::VoiceData& voice) = 0;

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

// The dialog manager (`DialogController`): dialogs opened, closed and refreshed by name.
class TableDialogs : public IController {
public:
    static constexpr const char* TAG = "TableDialogs";

protected:
    TableDialogs() = default;
};

// An empty layer named after the stand-in, so a dump of the table shows where it stands.
std::shared_ptr<IView> inertSubControllerLayer(const char* name);

class InertVoice : public TableVoice {
public:
    static constexpr const char* TAG = "InertVoice";
    std::optional<cache::ChatRecord> getChatRecord(const google::protobuf::Message&) override { return std::nullopt; }
    std::optional<cache::VoiceData> getVoiceData(const google::protobuf::Message&) override { return std::nullopt; }
    void addVoice(const cache::VoiceData&) override {}

protected:
    std::shared_ptr<IView> onInitView() override { return inertSubControllerLayer(TAG); }
};

class InertInsurance : public TableInsurance {
public:
    static constexpr const char* TAG = "InertInsurance";

protected:
    std::shared_ptr<IView> onInitView() override { return inertSubControllerLayer(TAG); }
};

class InertDialogs : public TableDialogs {
public:
    static constexpr const char* TAG = "InertDialogs";

protected:
    std::shared_ptr<IView> onInitView() override { return inertSubControllerLayer(TAG); }
};

}  // namespace rarov
