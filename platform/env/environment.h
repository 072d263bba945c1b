#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

class QDialog;
class QFileDialog;
class QWidget;

// What the program asks of the desktop and the operating system, behind one
// replaceable object so that tests answer dialogs and set the clock without a screen.
class Environment
{
public:
    enum class Box { Warning, Information, Critical };
    enum class Answer { Yes, No, Cancel };

    virtual ~Environment() = default;

    virtual void showMessage(Box box, const QString &title, const QString &text);
    // Yes/No question with the buttons "Sim" and "Não"; true only for "Sim".
    virtual bool askYesNo(const QString &title, const QString &text, bool defaultNo = false);
    // Yes/No/Cancel question, as before dropping unsaved work; Esc answers Cancel.
    virtual Answer askYesNoCancel(const QString &title, const QString &text);
    // Runs a modal dialog in front of the window in front (frontWindow), however deep the
    // chain of windows that opened it: while it runs, that window is its transient owner,
    // whoever its parent is (the resident pickers belong to the main window, which a
    // full-screen window covers). Tests replace runDialog, and see the same owners.
    int execDialog(QDialog *dialog);
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &path,
                                 const QString &filter);
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &path,
                                 const QString &filter);
    // An existing folder; empty when the dialog is cancelled.
    virtual QString directoryName(QWidget *parent, const QString &caption, const QString &path);

    virtual QDateTime now() const;
    QDate today() const { return now().date(); }
    virtual QString computerName() const;
    // Starts a program without a shell and without waiting for it.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory);

    // Once the program is ending on a termination signal, the desktop shows nothing more:
    // messages are dropped, questions answer No, dialogs Rejected, file prompts nothing.
    static void setEnding(bool ending);
    static bool ending();

    // The window a dialog opened now must come in front of: the modal window on top, else
    // the active window; nullptr when there is none.
    static QWidget *frontWindow();

    static Environment &instance();
    // Takes no ownership; nullptr restores the desktop environment.
    static void setInstance(Environment *environment);

protected:
    // Shows the dialog modally and answers its result; the owner is set already.
    virtual int runDialog(QDialog *dialog);
};

// Installs Qt's own translations for `locale` (the file and print dialogs, the standard
// buttons) from Qt's translations folder, and for Portuguese the few words they lack;
// false when that folder has none for it.
bool loadQtTranslations(const QLocale &locale);

// Makes a file dialog Qt's own (the desktop's follows the machine's locale, not the
// program's), with dates and sizes in the program's locale (QLocale()) and columns wide
// enough to read. The Environment's file prompts use it.
void setUpFileDialog(QFileDialog *dialog);
