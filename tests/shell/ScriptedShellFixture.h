#pragma once

#include <QFile>

#include "ShellFixture.h"
#include "TScriptedEngine.h"
#include "shell/TTabSheet.h"

// A main window over the scripted engine in a temporary profile (offline unless a test
// points the service elsewhere), with Ctrl held or not as the test says.
class TFormMainTest : public ShellFixture {
protected:
    std::unique_ptr<TFormMain> Start(std::vector<std::string> arguments = {}) {
        auto window = Window(Context(&engines), std::move(arguments));
        window->CtrlDown = [this] { return ctrlHeld; };
        window->show();
        EXPECT_TRUE(WaitUntil([&] {
            return window->ServiceConfigApplied() || (window->StartupDone() && !arguments.empty());
        }));
        return window;
    }
    // Waits until every tab has shown its page.
    static bool Settled(TFormMain& w) {
        return WaitUntil([&] {
            for (int i = 1; i < w.Tabs().PageCount() - 1; ++i) {
                const TBrowserTab* r = w.Tabs().TabById(w.Tabs().Page(i)->Tag);
                if (!r || !r->Loaded) return false;
            }
            return true;
        });
    }
    static std::string Home(TFormMain& w) { return w.Services().Answers().startPageUrl; }
    static TScriptedEngine* Shown(TFormMain& w) {
        return static_cast<TScriptedEngine*>(w.Tabs().CurrentTab()->Shown());
    }

    TScriptedEngineFactory engines;
    bool ctrlHeld = false;
};
