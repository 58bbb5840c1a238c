// The room owner's dialogs, the player cards, the remark editor and the settings at a real table:
// the dialog rig with what these tests read besides: a widget by name anywhere in a dialog, its
// colour and usability, the settings store as the sqlite3 command reads it, and snapshots.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "dialogs/DialogRig.h"
#include "eng/ui/Text.h"
#include "modules/global/GlobalView.h"

namespace rarov::test {

class OwnerRig : public DialogRig {
protected:
    template <class T = eng::ui::Widget>
    std::shared_ptr<T> find(const std::string& dialogName, const std::string& widgetName) const {
        auto d = dialog(dialogName);
        return d ? eng::ui::findWidget<T>(std::static_pointer_cast<eng::Node>(d), widgetName) : nullptr;
    }
    // Under a named parent of the dialog.
    template <class T = eng::ui::Widget>
    std::shared_ptr<T> findIn(const std::string& dialogName, const std::string& parent,
                              const std::string& widgetName) const {
        auto p = find(dialogName, parent);
        return p ? eng::ui::findWidget<T>(std::static_pointer_cast<eng::Node>(p), widgetName) : nullptr;
    }
    std::string shown(const std::shared_ptr<eng::ui::Widget>& w) const { return w ? shownText(*w) : "(missing)"; }
    std::string shownIn(const std::string& dialogName, const std::string& widgetName) const {
        return shown(find(dialogName, widgetName));
    }
    // Visible, itself and every parent up to the dialog.
    static bool onScreen(const std::shared_ptr<eng::Node>& n) {
        for (const eng::Node* p = n.get(); p; p = p->getParent())
            if (!p->isVisible()) return false;
        return n != nullptr;
    }
    static bool usable(const std::shared_ptr<eng::ui::Widget>& w) { return w && w->isEnabled() && w->isTouchEnabled(); }
    static bool sameColor(eng::Color3B a, eng::Color3B b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

    // A value of the settings store as the sqlite3 command prints it; "(none)" when absent.
    std::string stored(const std::string& key) const {
        const std::string cmd =
            "sqlite3 '" + rt->keyValueStore->path() + "' \"SELECT value FROM kv WHERE key='" + key + "'\"";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            std::array<char, 256> buf{};
            while (fgets(buf.data(), buf.size(), p)) out += buf.data();
            pclose(p);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out.empty() ? "(none)" : out;
    }

    // Writes the screen when RAROV_SNAPSHOT_DIR is set, once the open animation is over; the
    // table's entry toast goes first, so the picture shows the dialog.
    void shot(const std::string& name) {
        if (!std::getenv("RAROV_SNAPSHOT_DIR")) return;
        if (auto g = globalView()) g->removeToast();
        runFor(0.3);
        snapshot(name);
    }
};

}  // namespace rarov::test
