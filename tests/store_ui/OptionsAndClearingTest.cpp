/*
 * Tests the options form, the boss-key codec and the browsing-data clearing window against a
 * copied shipped database. The options fixture loads one TConfig and hands it to the form; Stored
 * reads each key through a fresh TConfig on the same database, so checks see what was written, not
 * cached fields. Leave moves focus into a control and out again, since most options are saved when
 * their control loses focus, while check-box clicks save at once. The clearing test holds its
 * worker inside the first step with an atomic flag so cancelling can be tested mid-run.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <thread>

#include "store/TConfig.h"
#include "store/TDb.h"
#include "store/THistory.h"
#include "store/TPageLog.h"
#include "store/ui/BossKeyCodec.h"
#include "store/ui/TFormClearCache.h"
#include "store/ui/TFormOption.h"
#include "support/TTempDir.h"
#include "support/UiTestHelpers.h"

namespace {

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.Open(dir.CopyShippedDatabase()));
        config.Load();
    }
    // A new TConfig on the same TDb reads the database afresh, proving persistence rather than an
    // in-memory change.
    std::string Stored(int key) {
        TConfig fresh(db);
        return fresh.GetValue(key);
    }
    // Gives the control the focus and takes it away again, as a user tabbing through does.
    void Leave(TFormOption& form, QWidget* control) {
        control->setFocus();
        // Moving focus to the page selector triggers the control's focus-out save.
        form.bsSkinButtonSel->setFocus();
    }

    TTempDir dir;
    TDb db;
    TConfig config{db};
};

}  // namespace

TEST(BossKeyCodecTest, StoredValuesAndKeySequences) {
    // The cases show the layout: low bits carry the key code, 0x2000 comes with Shift, 0x4000 with
    // Ctrl and 0x8000 with Alt; Ctrl+F1, for example, is 0x4000|0x70. Each case is checked in both
    // directions.
    const struct {
        uint16_t stored;
        const char* keys;
    } cases[] = {{32856, "Alt+X"},
                 {0x4000 | 0x70, "Ctrl+F1"},
                 {0x2000 | 0x4000 | '5', "Ctrl+Shift+5"},
                 {0x24 | 0x8000, "Alt+Home"}};
    for (const auto& c : cases) {
        EXPECT_EQ(BossKeyCodec::ToSequence(c.stored), QKeySequence(QString::fromLatin1(c.keys)))
            << c.keys;
        EXPECT_EQ(BossKeyCodec::FromSequence(QKeySequence(QString::fromLatin1(c.keys))), c.stored)
            << c.keys;
    }
    // An empty sequence and 0 map to each other.
    EXPECT_EQ(BossKeyCodec::FromSequence(QKeySequence()), 0);
    EXPECT_TRUE(BossKeyCodec::ToSequence(0).isEmpty());
    EXPECT_EQ(BossKeyCodec::FromSequence(QKeySequence(QStringLiteral("Ctrl+;"))), 0);  // no code
}

TEST_F(OptionsTest, EveryControlStoresItsKeyWhenItLosesTheFocus) {
    int bossKeyChanges = 0;
    int connectionChanges = 0;
    int registrations = 0;
    // The hooks supply the form's defaults and let the test count side effects instead of touching
    // the system.
    TFormOption::THooks hooks;
    hooks.startPageUrl = "http://start.example/";
    hooks.defaultDownloadFolder = "/home/user/下载/";
    hooks.bossKeyChanged = [&] { ++bossKeyChanges; };
    hooks.registerAsDefaultBrowser = [&] { ++registrations; };
    hooks.downloadConnectionsChanged = [&] { ++connectionChanges; };
    TFormOption form(nullptr, config, hooks);
    form.resize(900, 560);
    form.show();
    QApplication::setActiveWindow(&form);
    // With no home page the service's start page shows; leaving the edit stores it.
    EXPECT_EQ(form.bsSkinEditHome->text(), "http://start.example/");
    EXPECT_EQ(form.bsSkinEditDownloadPath->text(), "/home/user/下载/");
    EXPECT_TRUE(form.bsSkinCheckRadioBoxOpenHome->isChecked());
    SaveShot(&form, "options_basic.png");

    // Start-up mode: whichever radio is left, the checked one's mode is stored.
    form.bsSkinCheckRadioBoxOpenExitPage->setChecked(true);
    Leave(form, form.bsSkinCheckRadioBoxOpenHome);
    EXPECT_EQ(Stored(TConfig::kStartupMode), "0");
    EXPECT_EQ(config.StartupMode, 0);

    // Surrounding spaces are trimmed before storing, and the quote inside the URL is stored
    // unchanged.
    form.bsSkinEditHome->setText("  http://o'home.example/  ");
    Leave(form, form.bsSkinEditHome);
    EXPECT_EQ(form.bsSkinEditHome->text(), "http://o'home.example/");
    EXPECT_EQ(Stored(TConfig::kHomePage), "http://o'home.example/");

    struct TBox {
        QAbstractButton* box;
        int key;
        bool* field;
    };
    const std::vector<TBox> boxes = {
        {form.bsSkinCheckRadioBoxFilterPopupWin, TConfig::kFilterPopups, &config.FilterPopups},
        {form.bsSkinCheckRadioBoxEnableBossKey, TConfig::kBossKeyEnabled, &config.BossKeyEnabled},
        {form.bsSkinCheckRadioBoxDownloadPlaySound, TConfig::kDownloadSound, &config.DownloadSound},
        {form.bsSkinCheckRadioBoxDownloadDelPrompt, TConfig::kDownloadDeletePrompt,
         &config.DownloadDeletePrompt},
        {form.bsSkinCheckRadioBoxHotKeyDisable, TConfig::kHotKeysDisabled, &config.HotKeysDisabled},
        {form.bsSkinCheckRadioBoxDefaultBrowserCheck, TConfig::kDefaultBrowserCheck,
         &config.DefaultBrowserCheck},
    };
    // Each box is flipped from its current config value, so the loop holds whatever the shipped
    // defaults are; both the stored text and the config field must follow.
    for (const TBox& b : boxes) {
        const bool was = *b.field;
        b.box->setChecked(!was);
        Leave(form, b.box);
        EXPECT_EQ(Stored(b.key), was ? "0" : "1") << b.box->objectName().toStdString();
        EXPECT_EQ(*b.field, !was);
    }
    EXPECT_EQ(registrations, 1);  // the default-browser box was turned on
    // A click saves at once, while the focus is still on the box.
    const bool hotKeysWere = config.HotKeysDisabled;
    form.bsSkinCheckRadioBoxHotKeyDisable->click();
    EXPECT_EQ(config.HotKeysDisabled, !hotKeysWere);
    EXPECT_EQ(Stored(TConfig::kHotKeysDisabled), hotKeysWere ? "0" : "1");
    form.bsSkinCheckRadioBoxDefaultBrowserCheck->click();
    form.bsSkinCheckRadioBoxDefaultBrowserCheck->click();
    Leave(form, form.bsSkinCheckRadioBoxDefaultBrowserCheck);
    EXPECT_EQ(registrations, 2);  // off and on again: one more registration, not two

    // Tab sleeping: 30 minutes until the user picks another time.
    EXPECT_EQ(form.ComboBoxTabSleep->currentData().toInt(), 30);
    // findData(0) picks the entry whose data is 0 minutes.
    form.ComboBoxTabSleep->setCurrentIndex(form.ComboBoxTabSleep->findData(0));
    Leave(form, form.ComboBoxTabSleep);
    EXPECT_EQ(Stored(TConfig::kTabSleepMinutes), "0");
    EXPECT_EQ(config.TabSleepMinutes, 0);

    // The boss key: a new combination, then Backspace clears it.
    form.HotKeyBossKey->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Shift+B")));
    Leave(form, form.HotKeyBossKey);
    // Stored as the codec's number for Ctrl+Shift+B, in the layout tested above.
    EXPECT_EQ(Stored(TConfig::kBossKey), std::to_string(0x2000 | 0x4000 | 'B'));
    form.HotKeyBossKey->setFocus();
    QTest::keyClick(form.HotKeyBossKey, Qt::Key_Backspace);
    form.bsSkinButtonSel->setFocus();
    // Backspace empties the sequence, and once focus leaves, 0 is stored.
    EXPECT_EQ(Stored(TConfig::kBossKey), "0");
    // One callback per stored change: the new combination, then the clearing.
    EXPECT_EQ(bossKeyChanges, 2);

    // Download folder: chooser and mode.
    form.ShowPage(1);
    // Replaces the folder dialog, so the chooser click stores the returned path at once with no
    // focus change.
    form.ChooseFolder = [](const QString&) { return QStringLiteral("/data/下载's/"); };
    form.bsSkinButtonSetDownloadPath->click();
    EXPECT_EQ(Stored(TConfig::kDownloadFolder), "/data/下载's/");
    form.bsSkinCheckRadioBoxSavePath->setChecked(true);
    // Leaving the other radio of the group still stores the checked one's mode.
    Leave(form, form.bsSkinCheckRadioBoxLastTimePath);
    EXPECT_EQ(Stored(TConfig::kDownloadFolderMode), "1");
    // Connections for one large download: four until the user picks another number.
    EXPECT_EQ(form.SpinDownloadConnections->value(), TConfig::kDefaultDownloadConnections);
    form.SpinDownloadConnections->setValue(8);
    Leave(form, form.SpinDownloadConnections);
    EXPECT_EQ(Stored(TConfig::kDownloadConnections), "8");
    EXPECT_EQ(connectionChanges, 1);
    // Reloading shows that the stored number reaches the config field.
    config.Load();
    EXPECT_EQ(config.DownloadConnections, 8);
    SaveShot(&form, "options_download.png");
    form.ShowPage(2);
    EXPECT_EQ(form.bsSkinButtonSel->text(), "快捷键设置");
    SaveShot(&form, "options_hotkeys.png");

    // A setting that cannot be stored says so.
    db.Close();
    QString message;
    // Records the text and dismisses the box with its first button; a failing ASSERT_NE here only
    // leaves the lambda.
    WhenModal([&message](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        message = box->text();
        box->buttons().first()->click();
    });
    form.bsSkinCheckRadioBoxHotKeyDisable->setChecked(false);
    Leave(form, form.bsSkinCheckRadioBoxHotKeyDisable);
    EXPECT_TRUE(message.startsWith("设置未能保存！")) << message.toStdString();
}

TEST_F(OptionsTest, ClearingRunsOnAWorkerAndCanBeStopped) {
    THistory history(db);
    TPageLog pageLog(db);
    ASSERT_TRUE(history.Add({"", "t", "http://a/", 0, false}));
    ASSERT_TRUE(db.Execute("INSERT INTO wb_page_log (url) VALUES ('http://a/')"));
    ASSERT_TRUE(
        db.Execute("INSERT INTO wb_fav (fav_name, fav_url, ranking) VALUES ('f', 'http://f/', 1)"));
    std::atomic<bool> release{false};
    TBrowsingDataCleaner::TSteps steps;
    // Polls the flag every 5 ms, holding the worker inside the first step until the test releases
    // it, which leaves time to check the running state and closing.
    steps.clearHistory = [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        history.Clear();
    };
    steps.clearSession = [&] { pageLog.ClearLog(); };
    int downloads = 0;
    steps.clearDownloads = [&] { ++downloads; };
    std::vector<TClearChoice> engines;
    // Reads a table's row count through the same database the steps change.
    auto count = [this](const char* table) {
        return db.Query(std::string("SELECT COUNT(*) AS n FROM ") + table)->AsInteger("n");
    };

    {
        TFormClearCache window(nullptr, config, steps,
                               [&](const TClearChoice& c) { engines.push_back(c); });
        window.show();
        EXPECT_FALSE(window.bsSkinCheckRadioBoxExitClearCache->isChecked());  // shipped unticked
        EXPECT_FALSE(window.bsSkinCheckRadioBoxCookie->isChecked());
        window.bsSkinCheckRadioBoxCookie->setChecked(true);
        window.ClearClick();
        EXPECT_TRUE(window.PanelLoading->isVisible());
        EXPECT_FALSE(window.bsSkinButtonClear->isEnabled());
        SaveShot(&window, "clearing_in_progress.png");
        // The choice reaches the callback at once on ClearClick, before any step finishes.
        ASSERT_EQ(engines.size(), 1u);
        EXPECT_TRUE(engines[0].cookies);
        // Closing asks; "否" keeps it running, "是" stops it after the step under way.
        WhenModal([](QWidget* modal) { ClickButton(modal, QStringLiteral("否")); });
        window.close();
        EXPECT_TRUE(window.isVisible());
        WhenModal([](QWidget* modal) { ClickButton(modal, QStringLiteral("是")); });
        window.close();
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(window.Cancelled());
        // Released only after cancelling, so the history step completes and the cancel is seen
        // before the session step starts.
        release = true;
    }                                    // the window waits for its worker
    EXPECT_EQ(count("wb_history"), 0);   // the step under way finished
    EXPECT_EQ(count("wb_page_log"), 1);  // the next one never ran
    EXPECT_EQ(downloads, 0);

    // To the end: the window closes by itself; favorites and settings stay.
    TFormClearCache window(nullptr, config, steps, [](const TClearChoice&) {});
    window.show();
    window.ClearClick();
    ASSERT_TRUE(WaitUntil([&] { return !window.isVisible(); }));
    // Finishing every step closes the window as accepted.
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(count("wb_page_log"), 0);
    EXPECT_EQ(downloads, 1);
    // Favorites and settings are not touched by any step, so their rows remain.
    EXPECT_EQ(count("wb_fav"), 1);
    EXPECT_EQ(count("wb_config"), 14);

    // The exit option is stored as it is clicked, either way.
    window.show();
    // Each click writes kClearOnExit immediately and updates the shared config field, read back
    // here through a fresh TConfig.
    window.bsSkinCheckRadioBoxExitClearCache->click();
    EXPECT_EQ(TConfig(db).GetValue(TConfig::kClearOnExit), "1");
    EXPECT_TRUE(config.ClearOnExit);
    window.bsSkinCheckRadioBoxExitClearCache->click();
    EXPECT_EQ(TConfig(db).GetValue(TConfig::kClearOnExit), "0");
    EXPECT_FALSE(config.ClearOnExit);
}
