// Util members for head pictures, downloaded and copied files, and the shared screen picture.
#include <cmath>
#include <filesystem>

#include "common/Display.h"
#include "common/Downloader.h"
#include "common/Util.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/ImageTools.h"
#include "eng/SdlRenderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/ui/ImageView.h"
#include "framework/log/Log.h"
#include "platform/Platform.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// A missing runtime, a missing resource table and an unknown key all give the same empty string,
// so callers have one case to test.
std::string resPath(const std::string& key) {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameRes) return "";
    return rt->gameRes->get(key).value_or("");
}

float widthOf(const eng::Node* n) { return n->getContentSize().width; }

// The ratio comes from the content size: a node 200 wide asked for 50 gets scale 0.25. A node with
// no width keeps its scale, since there is nothing to divide by.
void scaleToWidth(eng::Node* n, float width) {
    if (widthOf(n) > 0) n->setScale(width / widthOf(n));
}

// Puts a picture file into the target: a sprite takes its texture (the round cut with `circle`),
// an image widget loads it. False when nothing could be made of the file. A packaged picture
// (the default head, put back on every seat update) comes from the texture cache; a downloaded
// one is read afresh.
bool applyPicture(eng::Node* target, const std::string& file, bool circle, bool packaged = false) {
    auto* director = eng::Director::getInstance();
    const std::string full = director->getFileUtils()->fullPathForFilename(file);
    // A name that resolves to no file stops here, before the target is touched, so it keeps the
    // picture it had.
    if (full.empty()) return false;
    if (auto* sprite = dynamic_cast<eng::Sprite*>(target)) {
        // If the round cut cannot be made, control falls through to the uncut texture, so the
        // portrait is still shown.
        if (circle) {
            auto round = Display::get().getCircleHead(full);
            if (round && round->getTexture()) return sprite->setTexture(round->getTexture());
        }
        auto texture = packaged ? director->getTextureCache()->addImage(full) : eng::Texture::createFromFile(full);
        return texture && sprite->setTexture(texture);
    }
    if (auto* image = dynamic_cast<eng::ui::ImageView*>(target)) return image->loadTexture(full);
    return false;
}

void logNoDefault(const std::string& fallback) {
    logw("default head picture not loaded: " + (fallback.empty() ? std::string("(no path)") : fallback), Util::TAG);
}

using PendingHead = HelperState::PendingHead;

// Ends the bookkeeping for a node's running download: its record, its node listener and, with
// `withdraw`, the task itself. The download callbacks pass false because their task has already
// ended. The node pointer serves only as a map key until the weak pointer has confirmed it.
void forgetPendingHead(const eng::Node* node, bool withdraw) {
    Runtime* rt = Runtime::peek();
    if (!rt) return;
    auto& pending = rt->helpers.pendingHeads;
    auto it = pending.find(node);
    if (it == pending.end()) return;
    // The entry is copied and erased before the listener or downloader is called, so a nested call
    // for the same node finds no record and returns.
    PendingHead entry = it->second;
    pending.erase(it);
    // For a destroyed node the lock gives null, which differs from `node`, so no listener is
    // removed through a dead pointer.
    auto target = entry.target.lock();
    if (target.get() != node) return;  // an address reused by another node
    target->removeNodeEventListener(entry.listener);
    if (withdraw) {
        if (Runtime* r = Runtime::peek(); r && r->downloader) r->downloader->removeTask(entry.task);
    }
}

}  // namespace

// Puts up the default picture first and replaces it once the portrait is at hand. The result is a
// task id only when a download was started; a portrait shown straight from the cache also gives
// nullopt.
std::optional<int> Util::updateUserHead(eng::Node* widget, const std::optional<std::string>& portrait,
                                        std::optional<int> sex, const UserHeadOptions& o) {
    if (!widget) return std::nullopt;
    const int s = sex.value_or(0);
    // With `o.url` the portrait is already a full address; otherwise it is an id from which the
    // address is built.
    const std::string url = o.url ? portrait.value_or("") : getHURLByUin(portrait);

    std::string fallback;
    if (o.defaultPicture) {
        fallback = *o.defaultPicture;
    } else if (o.circle) {
        fallback = resPath(s == 1 ? "default_girl_icon" : "default_man_icon");
    } else {
        fallback = resPath("user_default" + std::to_string(s));
    }

    // The widget must already be owned by a shared_ptr, or shared_from_this throws.
    std::shared_ptr<eng::Node> target = widget->shared_from_this();
    // Without this, an earlier portrait still loading could arrive late and replace the new one. A
    // head added as a child is recorded under that child, whose own listener withdraws it on Exit
    // or Cleanup.
    forgetPendingHead(widget, true);
    // The width the portrait takes once it is shown.
    std::optional<float> fit = o.scale;
    if (o.add) {
        if (auto old = widget->getChildByTag(kHeadTag)) old->removeFromParent();
        // A default that does not load (a bad path, a missing key, a picture an update broke)
        // leaves the widget without a head until the portrait comes.
        auto picture = eng::Sprite::create(fallback);
        if (!picture) {
            logNoDefault(fallback);
            picture = eng::Sprite::create();
            // scaleToWidth skips a node with no width, so the wanted width is kept for when the
            // portrait has given the empty sprite a size.
            fit = o.scale.value_or(widthOf(widget));
        }
        picture->setPosition(eng::Vec2(widget->getContentSize().width / 2, widget->getContentSize().height / 2));
        scaleToWidth(picture.get(), o.scale.value_or(widthOf(widget)));
        widget->addChild(picture, 0);
        picture->setTag(kHeadTag);
        // From here the callbacks, the listener and the pending record all belong to the added
        // sprite, not to the widget.
        target = picture;
    } else {
        // The round cut is not asked for here even with `o.circle`; it is made for the portrait
        // only.
        if (!applyPicture(widget, fallback, false, true)) logNoDefault(fallback);
        if (o.scale) scaleToWidth(widget, *o.scale);
    }
    // Without a portrait address the default stays and none of the callbacks runs.
    if (url.empty()) return std::nullopt;

    std::weak_ptr<eng::Node> weak = target;
    // Used both for a cached file and for a finished download. It holds the target weakly, so a
    // slow download does not keep a removed node alive, and `scb` runs only after the picture was
    // really applied.
    auto apply = [weak, o, fit](const std::string& path) {
        auto t = weak.lock();
        if (!t) return;
        forgetPendingHead(t.get(), false);
        if (!applyPicture(t.get(), path, o.circle)) {
            logw("head picture not shown: " + path, TAG);
            return;
        }
        if (fit) scaleToWidth(t.get(), *fit);
        if (o.scb) o.scb("success");
    };

    Runtime* rt = Runtime::peek();
    Downloader* cache = rt ? rt->downloader.get() : nullptr;
    if (!cache) return std::nullopt;
    const std::string cached = cache->getFilePathByUrl(url);
    std::error_code ec;
    // The error_code overload turns a file system error into false instead of an exception. A
    // cached file that does not decode is passed over and the download goes ahead.
    if (std::filesystem::is_regular_file(cached, ec) && Downloader::isDecodablePicture(cached)) {
        apply(cached);
        return std::nullopt;
    }

    Downloader::Options options;
    options.validate = Downloader::isDecodablePicture;
    const int task = cache->execute(
        url, kDownloadTimeout, apply,
        [weak, o](long) {
            auto t = weak.lock();
            if (!t) return;
            // The record goes before the caller's callback runs. In the other order, a callback
            // that starts a new head on this node would have its fresh record erased.
            forgetPendingHead(t.get(), false);
            if (o.fcb) o.fcb("failed");
        },
        [weak, o] {
            auto t = weak.lock();
            if (!t) return;
            forgetPendingHead(t.get(), false);
            if (o.tcb) o.tcb("timeout");
        },
        options);
    // Withdrawn when the target leaves the scene, so no callback reaches a widget that is gone.
    const eng::Node* key = target.get();
    // The lambda captures the raw pointer because the node holds its listener: a captured
    // shared_ptr would form a cycle and the node would never be freed.
    const int listener = target->addNodeEventListener([key](eng::NodeEvent e) {
        if (e == eng::NodeEvent::Exit || e == eng::NodeEvent::Cleanup) forgetPendingHead(key, true);
    });
    // The record can be written only now, as it needs both the task id and the listener id to undo
    // them later.
    rt->helpers.pendingHeads[key] = PendingHead{target, task, listener};
    return task;
}

// An empty result means there is no portrait to fetch, and updateUserHead stops on it. The id is
// encoded because it becomes part of the path, where a raw slash or question mark would change the
// address.
std::string Util::getHURLByUin(const std::optional<std::string>& portraitId) {
    if (!portraitId || portraitId->empty()) return "";
    Runtime* rt = Runtime::peek();
    if (!rt) return "";
    return rt->globals.HTTP_NAME + "://" + rt->globals.HOST_NAME + "/cdn/portrait/" +
           Downloader::encodeUrlComponent(*portraitId);
}

// Only looks on disk and starts no download: uin 1001 is sought as head_1001.jpg in the cache
// directory. Failing that, a sex of 1 picks user_default1, and other or absent values pick
// user_default0.
std::string Util::getCacheIcon(std::int64_t uin, std::optional<int> sex) {
    Runtime* rt = Runtime::peek();
    if (rt && !rt->globals.DIRECTORY_IMAGE_CACHE.empty()) {
        std::filesystem::path file =
            std::filesystem::path(rt->globals.DIRECTORY_IMAGE_CACHE) / ("head_" + std::to_string(uin) + ".jpg");
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file.string();
    }
    return resPath(sex.value_or(0) == 1 ? "user_default1" : "user_default0");
}

// Runs on `downloaderVoice`, not on the downloader that fetches portraits. A nullopt result means
// nothing was started, so none of the callbacks will run.
std::optional<int> Util::downloadFile(const std::string& url, std::function<void(const std::string&)> onDone,
                                      std::function<void()> onFail, std::function<void()> onTimeout,
                                      const std::string& ext) {
    if (url.empty()) return std::nullopt;
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->downloaderVoice) return std::nullopt;
    Downloader::Options options;
    options.ext = ext;
    return rt->downloaderVoice->execute(
        url, kDownloadTimeout, std::move(onDone),
        [onFail = std::move(onFail)](long) {
            // The wrapper drops the number the downloader passes and lets callers leave `onFail`
            // empty.
            if (onFail) onFail();
        },
        std::move(onTimeout), options);
}

// The source name is resolved through the resource lookup, while the target path is used as given.
// The whole file is held in memory between reading and writing, and each failing step returns an
// error naming its path.
eng::ErrorOr<void> Util::copyFile(const std::string& resource, const std::string& target) {
    auto* files = eng::Director::getInstance()->getFileUtils();
    const std::string source = files->fullPathForFilename(resource);
    if (source.empty()) return eng::fail("no resource " + resource);
    auto data = files->getDataFromFile(source);
    if (!data) return eng::fail("cannot read " + source);
    if (!files->writeDataToFile(*data, target)) return eng::fail("cannot write " + target);
    return {};
}

std::optional<std::string> Util::sharePic(std::function<void(const std::string& file)> cb) {
    eng::Director* director = eng::Director::getInstance();
    auto* renderer = dynamic_cast<eng::SdlRenderer*>(director->getRenderer());
    // Whole seconds name the file: 12.9 gives vudava_snap_12.jpg, so two captures within one
    // second share a name.
    const auto seconds = static_cast<long long>(std::floor(director->getWallTime()));
    const std::string file =
        director->getFileUtils()->getWritablePath() + "vudava_snap_" + std::to_string(seconds) + ".jpg";
    // The cast gives null for any other kind of renderer as well as for none, and captureScreen
    // needs this one.
    if (!renderer) {
        logw("screen not captured: nothing is drawn", TAG);
        return std::nullopt;
    }
    // A frame is drawn right before the capture so that the picture shows the scene as it is now.
    director->drawScene();
    if (!eng::captureScreen(*renderer, file)) {
        logw("screen not captured into " + file, TAG);
        return std::nullopt;
    }
    Runtime* rt = Runtime::peek();
    // Sharing depends on a platform being present; the callback and the returned path do not,
    // since the file is already written.
    if (rt && rt->zt.platform) rt->zt.platform->shareVok(file, SHARE_TYPE_PICTURE);
    if (cb) cb(file);
    return file;
}

}  // namespace rarov
