// The start/update controller. Its view is the start and update screen, shown from scene creation
// until a game entry is made, and again while a hot update runs. While the view is shown it
// answers the server-stopping notice and the player's skip.
//
// The update itself (file list or zip package, the network rule, the restart) runs through the
// two mode hooks on the working state below; the steps come with the update work.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/vc/IController.h"
#include "modules/update/HotUpdateView.h"

namespace rarov {

class HotUpdateController : public IController {
public:
    static constexpr const char* TAG = "HotUpdateController";

    // The patch order of the logged-in player, read when needed (the user store's
    // `patch_update`). Absent reads count as no order: status `NULL_`, type `FILE_LIST`.
    struct PatchOrder {
        std::function<int()> patch_status;
        std::function<int()> update_type;
        std::function<std::optional<std::string>()> update_prompt;
    };

    // One line of a file list: MD5, relative path, size in bytes.
    struct FileRow {
        std::string md5;
        std::string path;
        std::int64_t size = 0;
    };
    enum class RequestKind { None, FileList, File };

    // The working state of one load; nothing of it is kept anywhere else.
    struct WorkingState {
        std::vector<FileRow> installed;
        std::vector<FileRow> newRows;
        std::vector<FileRow> pending;  // files still to fetch, in list order
        std::int64_t sizeKB = 0;
        int fetched = 0;
        int toFetch = 1;  // 1 until the file phase starts
        RequestKind requestKind = RequestKind::None;
        std::optional<int> request;  // the running request's id
    };

    void setPatchOrder(PatchOrder order) { _order = std::move(order); }

    // Cancels the timer, then runs the mode the order names.
    void startHotUpdate();

    // At most one timer at a time: a request while one is pending is ignored (false); the slot is
    // free again before `fn` runs.
    bool startTimer(float delay, std::function<void()> fn);
    void cancelTimer();
    bool hasTimer() const { return _timer.has_value(); }

    // fetched x 100 / toFetch, rounded down, with fetched capped at toFetch.
    int getProgressPercent() const;

    WorkingState& getState() { return _state; }
    std::shared_ptr<HotUpdateView> getHotUpdateView() const { return std::static_pointer_cast<HotUpdateView>(_view); }

    ~HotUpdateController() override;

protected:
    HotUpdateController() = default;
    friend class IController;

    std::shared_ptr<IView> onInitView() override;
    void onInitModuleEvent() override;

    // The two modes of the update.
    virtual void runFileListMode();
    virtual void runZipMode();

    PatchOrder _order;
    WorkingState _state;

private:
    static std::shared_ptr<HotUpdateController> lock(const std::weak_ptr<IController>& weak);

    std::optional<std::uint64_t> _timer;
};

}  // namespace rarov
