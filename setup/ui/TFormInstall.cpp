/*
 * Drives the installer window from start to close. The constructor makes a private work folder
 * and, on a worker, copies the payload out of the installer's own file, posting WM_SETUP_READY.
 * event() then enables the install button, or calls Setup() at once when silent. Setup() hands a
 * TInstallJob to a second worker, whose progress and result come back as posted messages. Finish()
 * reports any error, or launches the browser, and closes the window. Workers reach the window only
 * through the shared message target, and closing is refused while installing_ is set.
 */
#include "ui/TFormInstall.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Payload.h"
#include "Processes.h"
#include "TInstallJob.h"
#include "common/FileUtils.h"
#include "common/MessageBoxRules.h"
#include "common/Messages.h"
#include "common/TAppSettings.h"
#include "common/SystemIntegration.h"
#include "common/TCommonThread.h"
#include "common/ui/ClickAction.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TQtMessageTarget.h"

namespace {

// Collapsed height. ToggleAdvanced tells the two states apart by comparing the current height to
// this value, and Panel1 sits at this y, so it is clipped off until the window grows.
constexpr int kHeight = 384;
// Expanded height: 42 pixels more than collapsed, enough to show Panel1's 36-pixel row starting at
// y = 384.
constexpr int kAdvancedHeight = 426;

// Runs job once on a worker of its own.
void RunOnce(std::function<void()> job) {
    auto thread = TCommonThread::Create();
    thread->synchronize = false;
    thread->limit = 1;
    thread->SetCallback(std::move(job));
    thread->Start();
}

// Places a see-through label at an absolute position in the frameless window, and names it so it
// can be looked up by object name.
QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

}  // namespace

// Order matters here: the work folder and archive path are fixed before the extraction worker
// starts, and BuildControls runs before SetInstallFolder, which writes into EditPath.
TFormInstall::TFormInstall(const TInstallOptions& options, std::string programPath)
    : QWidget(nullptr, Qt::FramelessWindowHint),
      silent_(options.silent),
      programPath_(std::move(programPath)),
      target_(std::make_shared<TQtMessageTarget>(this)) {
    setObjectName(QStringLiteral("FormInstall"));
    setWindowTitle(QStringLiteral("Quillmere安装"));
    setFixedSize(502, kHeight);
    // A private work folder: fixed names in the shared temporary folder could be links that
    // someone else laid there.
    std::string pattern = GetTempFolder() + "Drumlin-XXXXXX";
    // mkdtemp fills in the XXXXXX in place and returns null on failure. In that case workFolder_
    // stays empty and the worker below reports the failure instead of extracting.
    if (mkdtemp(pattern.data())) workFolder_ = pattern + "/";
    archive_ = workFolder_ + "Marlowind.tar.xz";
    BuildControls();
    // An empty folder option means the default folder. Either way SetInstallFolder adds the
    // trailing slash.
    SetInstallFolder(options.folder.empty() ? DefaultInstallFolder() : options.folder);
    AskFolder = [](QWidget* owner, const QString& preselected) {
        return BrowseForFolder(owner, preselected);
    };
    OpenUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    AskDefaultBrowser = [](const std::string& current) {
        const QString question =
            current.empty()
                ? QStringLiteral("是否把Quillmere设为默认浏览器？")
                : QStringLiteral("你现在的默认浏览器是 %1。\n是否改用Quillmere作为默认浏览器？"
                                 "（卸载Quillmere时会恢复原来的默认浏览器。）")
                      .arg(QString::fromStdString(current));
        return ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    // With no primary screen the window is left wherever Qt puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The worker captures copies and the shared target, never this. It may still be running after
    // the window is gone, and a post that arrives then is dropped.
    const std::string program = programPath_;
    const std::string archive = archive_;
    const bool haveWorkFolder = !workFolder_.empty();
    std::shared_ptr<TQtMessageTarget> target = target_;
    RunOnce([program, archive, haveWorkFolder, target] {
        const std::string error =
            haveWorkFolder ? Payload::ExtractAppended(program, archive) : "无法创建临时目录。";
        target->PostWith(WM_SETUP_READY, error);
    });
}

// Setting closing asks a running job to stop at its next step. The work folder is removed in any
// case, with errors ignored.
TFormInstall::~TFormInstall() {
    // The unpacked payload goes with the window, installed or not.
    if (job_) job_->closing = true;
    std::error_code ec;
    if (!workFolder_.empty()) std::filesystem::remove_all(workFolder_, ec);
}

void TFormInstall::BuildControls() {
    setAttribute(Qt::WA_StyledBackground);
    auto* minimise = new QToolButton(this);
    minimise->setObjectName(QStringLiteral("SpeedButtonMin"));
    minimise->setText(QStringLiteral("—"));
    minimise->setAutoRaise(true);
    // Both buttons are placed against the 502-pixel width: 470 + 24 = 494 leaves 8 pixels on the
    // right, matching the 8-pixel top margin.
    minimise->setGeometry(442, 8, 24, 22);
    connect(minimise, &QToolButton::clicked, this, &QWidget::showMinimized);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("SpeedButtonClose"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    close->setGeometry(470, 8, 24, 22);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    for (QToolButton* button : {minimise, close})
        button->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 15px; }"));

    // A label that looks like a button, as the one-click install always has.
    LabelSetup = new QLabel(QStringLiteral("请稍候"), this);
    LabelSetup->setObjectName(QStringLiteral("LabelSetup"));
    LabelSetup->setGeometry(131, 206, 240, 56);
    LabelSetup->setAlignment(Qt::AlignCenter);
    LabelSetup->setStyleSheet(QStringLiteral(
        "QLabel { font-size: 29px; color: white; background: #ff8a1f; border-radius: 8px; }"
        "QLabel:disabled { background: #c9c9c9; }"));
    // Disabled until the payload is out. The click handler also checks isEnabled, so a click
    // before WM_SETUP_READY, or during the install, does nothing.
    LabelSetup->setEnabled(false);
    OnClick(LabelSetup, [this] {
        if (LabelSetup->isEnabled()) Setup();
    });
    LabelVersion = AddLabel(this, QStringLiteral("版本号 V%1").arg(QStringLiteral("1.0")), 208, 265,
                            "LabelVersion");
    LabelVersion->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
    LabelPrompt =
        AddLabel(this, QStringLiteral("Quillmere正在安装中，请勿关闭！"), 41, 295, "LabelPrompt");
    LabelPrompt->setFixedSize(420, 22);
    LabelPrompt->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
    LabelPrompt->setAlignment(Qt::AlignCenter);
    // The prompt and the progress bar only appear once Setup switches the window to its installing
    // state.
    LabelPrompt->hide();
    // The animation of the original is a bar here that says how far the install is.
    ImageLoading = new QProgressBar(this);
    ImageLoading->setObjectName(QStringLiteral("ImageLoading"));
    ImageLoading->setGeometry(41, 312, 420, 10);
    ImageLoading->setRange(0, 100);
    ImageLoading->setTextVisible(false);
    ImageLoading->hide();

    auto* licence = new QWidget(this);
    licence->setObjectName(QStringLiteral("PanelLicense"));
    licence->move(24, 352);
    auto* row = new QHBoxLayout(licence);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    CheckBoxLicense = new QCheckBox(QStringLiteral("阅读并接受"), licence);
    CheckBoxLicense->setObjectName(QStringLiteral("CheckBoxLicense"));
    // Checked from the start. Setup refuses to go on while it is unchecked.
    CheckBoxLicense->setChecked(true);
    LabelLicense = new QLabel(QStringLiteral("<a href=\"#\">使用许可协议</a>"), licence);
    LabelLicense->setObjectName(QStringLiteral("LabelLicense"));
    connect(LabelLicense, &QLabel::linkActivated, this,
            [this] { OpenUrl(QString::fromStdString(LicenceUrl())); });
    LabelCompany = new QLabel(QStringLiteral("Hollin"), licence);
    LabelCompany->setObjectName(QStringLiteral("LabelCompany"));
    LabelCompany->setStyleSheet(QStringLiteral("QLabel { color: #888; margin-left: 8px; }"));
    row->addWidget(CheckBoxLicense);
    row->addWidget(LabelLicense);
    row->addWidget(LabelCompany);
    licence->adjustSize();

    // Said before anything is installed: a second copy beside the package is the user's call.
    LabelPackage = AddLabel(this, QString(), 24, 332, "LabelPackage");
    LabelPackage->setFixedWidth(454);
    LabelPackage->setStyleSheet(QStringLiteral("QLabel { color: #b06000; }"));
    // An empty answer leaves the label empty. event() relies on that emptiness to decide whether a
    // silent install prints the notice on the terminal.
    const std::string packaged = InstalledPackageBrowser();
    if (!packaged.empty()) {
        LabelPackage->setText(
            QStringLiteral("本机已通过软件包skerrow1安装了Quillmere（%1）。")
                .arg(QString::fromStdString(packaged)));
    }

    LabelAdvanced = AddLabel(this, QStringLiteral("自定义"), 440, 358, "LabelAdvanced");
    LabelAdvanced->setFixedWidth(50);
    OnClick(LabelAdvanced, [this] { ToggleAdvanced(); });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Placed at y = kHeight, directly under the collapsed window's bottom edge, so only the taller
    // height shows it.
    Panel1->setGeometry(24, kHeight, 454, 36);
    auto* folderRow = new QHBoxLayout(Panel1);
    folderRow->setContentsMargins(0, 4, 0, 4);
    folderRow->addWidget(new QLabel(QStringLiteral("安装到："), Panel1));
    EditPath = new QLineEdit(Panel1);
    EditPath->setObjectName(QStringLiteral("EditPath"));
    // The folder comes from the chooser only, so that what is shown is what is used.
    EditPath->setReadOnly(true);
    folderRow->addWidget(EditPath, 1);
    ImageSelPath = new QToolButton(Panel1);
    ImageSelPath->setObjectName(QStringLiteral("ImageSelPath"));
    ImageSelPath->setText(QStringLiteral("浏览..."));
    connect(ImageSelPath, &QToolButton::clicked, this, [this] { ChooseFolder(); });
    folderRow->addWidget(ImageSelPath);
}

// Keeps installFolder_ and the shown text the same. BrowserPath and UninstallerPath append file
// names directly, so the trailing slash is required.
void TFormInstall::SetInstallFolder(const std::string& folder) {
    installFolder_ = IncludeTrailingSlash(folder);
    EditPath->setText(QString::fromStdString(installFolder_));
}

std::string TFormInstall::BrowserPath() const {
    return installFolder_ + TInstallJob::kBrowser;
}

std::string TFormInstall::UninstallerPath() const {
    return installFolder_ + TInstallJob::kUninstaller;
}

// The page name is appended with no separator, so the ServiceBaseUrl setting has to end with "/"
// for the address to be right.
std::string TFormInstall::LicenceUrl() const {
    return TAppSettings().Value("ServiceBaseUrl") + "license_trell.html";
}

void TFormInstall::ToggleAdvanced() {
    // Example: at 384 the window opens to 426 and the label reads 收起. At any other height it
    // returns to 384 and reads 自定义.
    const bool open = height() == kHeight;
    setFixedSize(width(), open ? kAdvancedHeight : kHeight);
    LabelAdvanced->setText(open ? QStringLiteral("收起") : QStringLiteral("自定义"));
}

void TFormInstall::ChooseFolder() {
    // An empty answer means the chooser was cancelled, and the current folder stays.
    const QString chosen = AskFolder(this, EditPath->text());
    // Used as it is: the browser lands directly in the chosen folder.
    if (!chosen.isEmpty()) SetInstallFolder(chosen.toStdString());
}

// Checks run in order: an install already running, the licence box, then the package's folder.
// Only after the default-browser question does the window switch to its installing state and start
// the job.
void TFormInstall::Setup() {
    if (installing_) return;
    if (!CheckBoxLicense->isChecked()) {
        ShowMessageBox(QStringLiteral("请先勾选使用许可协议！"), 0);
        return;
    }
    if (InPackageFolder(installFolder_)) {
        const std::string refused = "目录" + installFolder_ +
                                    "属于系统的软件包skerrow1，不能安装到这里。请选择其他目录。";
        // A silent refusal goes through Finish, which prints it and closes. exitCode_ stays 1, so
        // the process ends as failed.
        if (silent_) {
            Finish(refused);
        } else {
            ShowMessageBox(QString::fromStdString(refused), MB_OK | MB_ICONWARNING);
        }
        return;
    }
    // A silent install makes the browser the default, as it always did; with the window the
    // user decides before the default changes.
    const std::string current = GetDefaultBrowserProgId();
    // Short-circuit order: a silent install never asks. When the current default id is already
    // "Marlowind" nobody is asked either. Only otherwise is AskDefaultBrowser called, and its
    // answer becomes makeDefault.
    const bool makeDefault = silent_ || current == "Marlowind" || AskDefaultBrowser(current);
    // Set before the job starts, so from here until Finish clears it, closeEvent ignores every
    // attempt to close.
    installing_ = true;
    ImageLoading->setValue(0);
    ImageLoading->show();
    LabelSetup->setText(QStringLiteral("安装中"));
    LabelSetup->setEnabled(false);
    LabelPrompt->show();
    LabelAdvanced->setEnabled(false);
    ImageSelPath->setEnabled(false);
    CheckBoxLicense->setEnabled(false);
    // job_ keeps the job reachable for the destructor's closing flag. The worker holds its own
    // shared copy, so the job lives until Run returns even if the window goes first.
    job_ = std::make_shared<TInstallJob>(TInstallPlaces::For(installFolder_), archive_);
    job_->makeDefaultBrowser = makeDefault;
    std::shared_ptr<TQtMessageTarget> target = target_;
    // Progress crosses from the worker to the window only as a posted message, carrying the
    // percent as the message parameter.
    job_->OnProgress = [target](int percent) { target->Post(WM_SETUP_PROGRESS, percent); };
    std::shared_ptr<TInstallJob> job = job_;
    RunOnce([job, target] { target->PostWith(WM_SETUP_DONE, job->Run()); });
}

// installing_ is cleared first; otherwise closeEvent would ignore the close() calls below.
void TFormInstall::Finish(const std::string& error) {
    installing_ = false;
    if (!error.empty()) {
        // Said in the window, or on the terminal that started a silent install.
        if (silent_) {
            std::fprintf(stderr, "Drumlin: %s\n", error.c_str());
        } else {
            ShowMessageBox(QString::fromStdString(error), MB_OK | MB_ICONERROR);
        }
        close();
        return;
    }
    // Only reached with an empty error, so every failed path keeps the exit code at 1.
    exitCode_ = 0;
    StartDetached(BrowserPath(), {}, installFolder_);
    LabelSetup->setEnabled(true);
    close();
}

// Posted messages arrive as TQtMessageEvent, with the message id as the event type. Any other
// event goes to QWidget. The string payload may be null, as for progress messages, which carry
// only a number.
bool TFormInstall::event(QEvent* e) {
    auto* message = dynamic_cast<TQtMessageEvent*>(e);
    if (!message) return QWidget::event(e);
    const std::string* text = message->Message().PayloadAs<std::string>();
    switch (static_cast<int>(message->type())) {
        case WM_SETUP_READY:
            // Non-empty text means extraction failed, and Finish shows it and closes without
            // installing anything.
            if (text && !text->empty()) {
                Finish(*text);
                break;
            }
            LabelSetup->setText(QStringLiteral("一键安装"));
            LabelSetup->setEnabled(true);
            // A silent install has no window to show the package notice, so it goes to stderr
            // before installing.
            if (silent_ && !LabelPackage->text().isEmpty())
                std::fprintf(stderr, "Drumlin: %s\n", LabelPackage->text().toUtf8().constData());
            if (silent_) Setup();
            break;
        case WM_SETUP_PROGRESS:
            // The parameter is the percent reported by the job, within the bar's 0 to 100 range.
            ImageLoading->setValue(static_cast<int>(message->Message().param));
            break;
        case WM_SETUP_DONE:
            // An empty or absent result is taken as a finished install.
            Finish(text ? *text : std::string());
            break;
        default:
            return QWidget::event(e);
    }
    return true;
}

// Coordinates follow the fixed layout. The gradient starts at y = 1 and is 329 high, so the white
// foot begins at y = 330, under the package label at 332 and the licence row at 352. The frame is
// drawn last, one pixel in on the right and bottom so it falls inside the widget.
void TFormInstall::paintEvent(QPaintEvent*) {
    // The background picture: a sky band with the product's name over a white foot, framed.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QLinearGradient sky(0, 16, 0, 330);
    sky.setColorAt(0, QColor(0x3a, 0xa0, 0xff));
    sky.setColorAt(1, QColor(0x14, 0x63, 0xc8));
    painter.fillRect(QRect(1, 1, width() - 2, 329), sky);
    painter.setPen(Qt::white);
    QFont title = font();
    title.setPixelSize(40);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 80, width(), 60), Qt::AlignCenter, QStringLiteral("Quillmere"));
    QFont tagline = font();
    tagline.setPixelSize(16);
    painter.setFont(tagline);
    painter.drawText(QRect(0, 140, width(), 30), Qt::AlignCenter,
                     QStringLiteral("双内核网页浏览器，一键切换，按网站记住"));
    painter.setPen(QColor(0xb0, 0xb0, 0xb0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFormInstall::mousePressEvent(QMouseEvent* e) {
    // Stores the press point's offset from the window's top-left. For example, a press at global
    // (600,400) on a window at (500,300) stores (100,100), and moves then keep that offset.
    if (e->button() == Qt::LeftButton) dragFrom_ = e->globalPos() - frameGeometry().topLeft();
}

void TFormInstall::mouseMoveEvent(QMouseEvent* e) {
    // Moves the frameless window only while the left button is held, using the offset stored on
    // press.
    if (e->buttons() & Qt::LeftButton) move(e->globalPos() - dragFrom_);
}

// Covers both the close button and the close() calls in Finish. OnClosed runs only for an accepted
// close; for a silent install that is what ends the application loop.
void TFormInstall::closeEvent(QCloseEvent* e) {
    // The install is bounded and leaves a half-written folder when cut short: it finishes.
    if (installing_) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
    if (OnClosed) OnClosed();
}
