#pragma once

#include <QTranslator>

class QCoreApplication;

// Qt's own texts in Chinese, whatever the desktop's language: the file and folder dialogs,
// message box buttons, the line edit's context menu and the network errors come from the
// translations Debian ships (qttranslations5-l10n); the compatibility engine's form texts,
// which no shipped file translates, come from a table of the browser's own.
class TQtTranslations : public QTranslator {
public:
    // Installs Qt's translations and this table into app; false when Qt's file is missing
    // (the texts then stay English, nothing else changes).
    static bool InstallInto(QCoreApplication& app);

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;

private:
    TQtTranslations() = default;
};
