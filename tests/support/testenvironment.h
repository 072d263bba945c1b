/*
 * Stands in for the platform Environment during tests. It registers itself as the instance for its
 * lifetime and records messages, questions and detached starts in public lists. It also returns
 * the scripted answers, file names and fixed clock that a test sets beforehand.
 */
#pragma once

#include "platform/env/environment.h"

#include <QList>
#include <functional>

// Answers dialogs from a script, records what was shown, and fixes the clock.
class TestEnvironment : public Environment
{
public:
    struct Message {
        Box box;
        QString title;
        QString text;
    };
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    // Registration does not nest: destruction sets the instance to null rather than restoring an
    // earlier one.
    TestEnvironment() { Environment::setInstance(this); }
    ~TestEnvironment() override { Environment::setInstance(nullptr); }

    void showMessage(Box box, const QString &title, const QString &text) override
    {
        messages << Message{box, title, text};
    }
    bool askYesNo(const QString &title, const QString &text, bool) override
    {
        questions << Message{Box::Information, title, text};
        // Scripted answers are used in order, one per question; once the list is empty, every
        // question gets defaultAnswer.
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    Answer askYesNoCancel(const QString &title, const QString &text) override
    {
        questions << Message{Box::Information, title, text};
        return choices.isEmpty() ? defaultChoice : choices.takeFirst();
    }
    // Owned by the window in front as on the desktop (Environment::execDialog).
    int runDialog(QDialog *dialog) override
    {
        // Without a handler, every dialog reports 0.
        return dialogHandler ? dialogHandler(dialog) : 0;
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return fileAnswer;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return fileAnswer;
    }
    QString directoryName(QWidget *, const QString &, const QString &) override
    {
        return directoryAnswer;
    }
    // An invalid (default) clock falls back to the real time.
    QDateTime now() const override { return clock.isValid() ? clock : Environment::now(); }
    QString computerName() const override { return hostName; }
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory) override
    {
        // Nothing is started; the call is only recorded and reports startResult.
        starts << Start{program, arguments, workingDirectory};
        return startResult;
    }

    QList<Message> messages;
    QList<Message> questions;
    QList<bool> answers;
    bool defaultAnswer = true;
    QList<Answer> choices; // Yes/No/Cancel questions
    Answer defaultChoice = Answer::Yes;
    std::function<int(QDialog *)> dialogHandler;
    QString fileAnswer;
    QString directoryAnswer;
    QDateTime clock;
    QString hostName = QStringLiteral("ESTACAO-TESTE");
    QList<Start> starts;
    bool startResult = true;
};
