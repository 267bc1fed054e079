/*
 * Shows a page's script dialog (alert, confirm, prompt or before-unload) either laid over a host
 * widget or, with no host, as an application-modal window of its own. Exec places and shows the
 * frame, then runs a nested QEventLoop until the OK button or Enter exits it with 1, or Cancel,
 * Escape or Dismiss exits it with 0. Text and BlockMore are read once Exec returns. While hosted,
 * an event filter on the host calls Place again on every host resize.
 */
#include "shell/page/TTabDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "engines/embed/TForeignWindows.h"
#include "shell/TEngineView.h"

namespace {
// A page cannot make its box cover the window with an endless text.
constexpr int kMaxMessageChars = 2000;
// Preferred width; Place narrows it to the host's width minus 20, but never below 200.
constexpr int kWidth = 440;
}  // namespace

// With no host, the parent is the active window, which Place later centres the box over.
TTabDialog::TTabDialog(QWidget* host, const TScriptDialog& dialog, const QString& site,
                       bool offerBlock)
    : QFrame(host ? host : QApplication::activeWindow()), host_(host) {
    setObjectName(QStringLiteral("TabDialog"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setStyleSheet(
        QStringLiteral("#TabDialog { background: white; border: 1px solid #b0b0b0; "
                       "border-radius: 6px; }"));
    // Hostless: the Dialog flag makes it a top-level window, and ApplicationModal blocks input to
    // every other window while it waits.
    if (!host_) {
        setWindowFlags(windowFlags() | Qt::Dialog);
        setWindowModality(Qt::ApplicationModal);
        setWindowTitle(QStringLiteral("Quillmere"));
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 14);
    column->setSpacing(10);

    // Before-unload replaces both the caption and the message with fixed text, so the site name
    // and the page's message go unused.
    const bool leaving = dialog.kind == TScriptDialog::TKind::BeforeUnload;
    auto* caption = new QLabel(
        leaving ? QStringLiteral("要离开此网站吗？") : QStringLiteral("%1 显示").arg(site), this);
    caption->setObjectName(QStringLiteral("TabDialogCaption"));
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(caption);

    // What the page says is its own text, never markup; the question before leaving is the
    // browser's, whatever the page returned.
    QString text = leaving ? QStringLiteral("确定要离开此页吗？您所做的更改可能不会保存。")
                           : QString::fromStdString(dialog.message);
    // A 2500-character message becomes its first 2000 characters plus an ellipsis, 2001 in all.
    if (text.size() > kMaxMessageChars) text = text.left(kMaxMessageChars) + QStringLiteral("…");
    auto* message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("TabDialogMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message);

    // Only a prompt gets an input field; for every other kind, Text returns an empty string.
    if (dialog.kind == TScriptDialog::TKind::Prompt) {
        input_ = new QLineEdit(QString::fromStdString(dialog.defaultText), this);
        input_->setObjectName(QStringLiteral("TabDialogInput"));
        column->addWidget(input_);
    }
    if (offerBlock) {
        block_ = new QCheckBox(QStringLiteral("阻止此网页创建更多对话框"), this);
        block_->setObjectName(QStringLiteral("TabDialogBlock"));
        column->addWidget(block_);
    }

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    // Exit code 1 is what Exec reports as accepted; 0 from any other path is reported as false.
    connect(ok_, &QPushButton::clicked, this, [this] { loop_.exit(1); });
    // An alert gets only OK, yet Escape or Dismiss still end it with 0.
    if (dialog.kind != TScriptDialog::TKind::Alert) {
        QPushButton* cancel =
            buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
        cancel->setAutoDefault(true);
        connect(cancel, &QPushButton::clicked, this, [this] { loop_.exit(0); });
    }
    column->addWidget(buttons);

    setFixedWidth(kWidth);
    if (host_) {
        // Watching the host lets Place follow every host resize.
        host_->installEventFilter(this);
        TForeignWindows::FloatAbovePages(this);
    }
}

QString TTabDialog::Caption(const std::string& origin) {
    const QUrl url(QString::fromStdString(origin));
    if (url.host().isEmpty()) return QStringLiteral("此网页");
    const bool usual = url.port() < 0 ||
                       (url.scheme() == QLatin1String("http") && url.port() == 80) ||
                       (url.scheme() == QLatin1String("https") && url.port() == 443);
    return usual ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

// Place runs before show, so the first frame appears in position. The loop blocks here while still
// processing events, and the frame is only hidden afterwards, not deleted.
bool TTabDialog::Exec() {
    Place();
    show();
    raise();
    const bool accepted = loop_.exec() == 1;
    hide();
    return accepted;
}

void TTabDialog::Dismiss() {
    loop_.exit(0);
}

QString TTabDialog::Text() const {
    return input_ ? input_->text() : QString();
}

// False when the checkbox was never offered.
bool TTabDialog::BlockMore() const {
    return block_ && block_->isChecked();
}

void TTabDialog::Place() {
    adjustSize();
    if (!host_) {
        // A window of its own: over the middle of the window it speaks for.
        if (const QWidget* over = parentWidget())
            move(over->mapToGlobal(over->rect().center()) - rect().center());
        return;
    }
    // Near the top of the page, where the eye is, as wide as fits.
    const int width = qMin(kWidth, qMax(200, host_->width() - 20));
    setFixedWidth(width);
    adjustSize();
    const int x = (host_->width() - width) / 2;
    // The top sits 16 pixels down, less when the host is shorter than the box plus 16, but never
    // above 0. A 100-pixel host with a 120-pixel box gives 0.
    move(qMax(0, x), qMin(16, qMax(0, host_->height() - height())));
}

bool TTabDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) Place();
    return QFrame::eventFilter(watched, event);
}

void TTabDialog::keyPressEvent(QKeyEvent* event) {
    // Key presses that reach the frame answer it directly: Escape cancels, and Return or Enter
    // accepts.
    if (event->key() == Qt::Key_Escape) {
        loop_.exit(0);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        loop_.exit(1);
        return;
    }
    QFrame::keyPressEvent(event);
}

// Each show gives focus to the input, with its text selected, or else to OK.
void TTabDialog::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Shown again with its tab: the answer is what the keyboard reaches first.
    if (input_) {
        input_->setFocus();
        input_->selectAll();
    } else {
        ok_->setFocus();
    }
}
