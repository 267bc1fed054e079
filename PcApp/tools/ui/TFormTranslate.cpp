/*
 * Offers a translation dialog: text goes in, a button starts the run, and result lines come out.
 * Translate trims the input and refuses empty text. It then clears the results, disables the
 * button and runs TTranslator::Run on a detached thread. Each reported line, and then the end of
 * the run, is posted to the GUI thread as a queued call on qApp. The translator and the running
 * flag are shared pointers copied into the thread, so they outlive the window, and a QPointer lets
 * posted calls skip a window already destroyed.
 */
#include "tools/ui/TFormTranslate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

#include "common/TAppSettings.h"
#include "common/ui/MessageBox.h"
#include "tools/TTranslator.h"

TFormTranslate::TFormTranslate(const TAppSettings& settings, QWidget* parent)
    : QDialog(parent),
      translator_(std::make_shared<TTranslator>(settings)),
      running_(std::make_shared<bool>(false)) {
    setObjectName(QStringLiteral("TFormTranslate"));
    setWindowTitle(QStringLiteral("翻译文字"));
    setFixedSize(420, 420);
    bsSkinMemoText = new QPlainTextEdit(this);
    bsSkinMemoText->setObjectName(QStringLiteral("bsSkinMemoText"));
    bsSkinMemoResult = new QPlainTextEdit(this);
    bsSkinMemoResult->setObjectName(QStringLiteral("bsSkinMemoResult"));
    bsSkinMemoResult->setReadOnly(true);
    bsSkinButtonTranslate = new QPushButton(QStringLiteral("翻译(&T)"), this);
    bsSkinButtonTranslate->setObjectName(QStringLiteral("bsSkinButtonTranslate"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("翻译文字"), this));
    layout->addWidget(bsSkinMemoText, 1);
    layout->addWidget(bsSkinButtonTranslate, 0, Qt::AlignRight);
    layout->addWidget(new QLabel(QStringLiteral("翻译结果"), this));
    layout->addWidget(bsSkinMemoResult, 1);
    connect(bsSkinButtonTranslate, &QPushButton::clicked, this, [this] { Translate(); });
}

TFormTranslate::~TFormTranslate() {
    // The run ends with the window; it reports nothing after Cancel returns.
    translator_->Cancel();
}

bool TFormTranslate::Running() const {
    return *running_;
}

void TFormTranslate::Translate() {
    const QString text = bsSkinMemoText->toPlainText().trimmed();
    // The trimmed text is written back into the field.
    bsSkinMemoText->setPlainText(text);
    if (text.isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入要翻译的文字！"), 0);
        bsSkinMemoText->setFocus();
        return;
    }
    bsSkinMemoResult->clear();
    // The button stays disabled until the final posted call, so this window starts one run at a
    // time.
    bsSkinButtonTranslate->setEnabled(false);
    *running_ = true;
    // The translator holds its lock while it reports a line, so each line is handed to the
    // window by a queued call, never waited for.
    QPointer<TFormTranslate> window(this);
    // The captures are by value, which keeps the translator and flag alive for the detached
    // thread, since nothing joins it.
    std::thread([translator = translator_, running = running_, window, input = text.toStdString()] {
        translator->Run(input, [window](const std::string& line) {
            // qApp lives in the GUI thread, so the queued lambda runs there and may touch the
            // widgets.
            QMetaObject::invokeMethod(
                qApp,
                [window, line] {
                    if (window)
                        window->bsSkinMemoResult->appendPlainText(QString::fromStdString(line));
                },
                Qt::QueuedConnection);
        });
        // Posted after Run returns, so it is queued behind every line call from this thread and
        // runs after they are all appended.
        QMetaObject::invokeMethod(
            qApp,
            [window, running] {
                *running = false;
                if (!window) return;
                window->bsSkinButtonTranslate->setEnabled(true);
                // Not one line came back: the service could not be reached or refused them all.
                if (window->bsSkinMemoResult->toPlainText().isEmpty())
                    window->bsSkinMemoResult->setPlainText(
                        QStringLiteral("翻译失败：翻译服务没有应答，请检查网络后重试。"));
            },
            Qt::QueuedConnection);
    }).detach();
}

void TFormTranslate::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_A && event->modifiers() == Qt::ControlModifier) {
        // Ctrl+A selects all in whichever text field has focus.
        if (auto* edit = qobject_cast<QPlainTextEdit*>(focusWidget())) edit->selectAll();
    }
    QDialog::keyReleaseEvent(event);
}
