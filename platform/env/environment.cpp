#include "platform/env/environment.h"

#include "platform/widgets/screenfit.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSysInfo>
#include <QTranslator>

namespace {
Environment *replacement = nullptr;
bool programEnding = false;
}

void Environment::setEnding(bool ending)
{
    programEnding = ending;
}

bool Environment::ending()
{
    return programEnding;
}

void Environment::showMessage(Box box, const QString &title, const QString &text)
{
    if (programEnding)
        return;
    const QMessageBox::Icon icon = box == Box::Warning       ? QMessageBox::Warning
                                   : box == Box::Information ? QMessageBox::Information
                                                             : QMessageBox::Critical;
    QMessageBox message(icon, title, text, QMessageBox::Ok);
    ScreenFit::makeRoomForTitle(&message);
    message.exec();
}

bool Environment::askYesNo(const QString &title, const QString &text, bool defaultNo)
{
    if (programEnding)
        return false;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
    // The program's own words, whatever translations the machine has.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    ScreenFit::makeRoomForTitle(&box);
    return box.exec() == QMessageBox::Yes;
}

bool loadQtTranslations(const QLocale &locale)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

Environment::Answer Environment::askYesNoCancel(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    ScreenFit::makeRoomForTitle(&box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

int Environment::execDialog(QDialog *dialog)
{
    return programEnding ? int(QDialog::Rejected) : dialog->exec();
}

QString Environment::saveFileName(QWidget *parent, const QString &caption, const QString &path,
                                  const QString &filter)
{
    if (programEnding)
        return {};
    return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

QString Environment::openFileName(QWidget *parent, const QString &caption, const QString &path,
                                  const QString &filter)
{
    if (programEnding)
        return {};
    return QFileDialog::getOpenFileName(parent, caption, path, filter);
}

QString Environment::directoryName(QWidget *parent, const QString &caption, const QString &path)
{
    if (programEnding)
        return {};
    return QFileDialog::getExistingDirectory(parent, caption, path);
}

QDateTime Environment::now() const
{
    return QDateTime::currentDateTime();
}

QString Environment::computerName() const
{
    return QSysInfo::machineHostName().left(256);
}

bool Environment::startDetached(const QString &program, const QStringList &arguments,
                                const QString &workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

Environment &Environment::instance()
{
    static Environment desktop;
    return replacement ? *replacement : desktop;
}

void Environment::setInstance(Environment *environment)
{
    replacement = environment;
}
