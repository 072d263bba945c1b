/*
 * Desktop side of Environment: message boxes, questions, dialogs and file pickers. Most of them
 * return their negative answer at once while the program is ending. Each of them runs with
 * OwnedByFrontWindow, so it opens above whichever window is in front, and its owner is restored
 * when it closes. File dialogs are the non-native Qt ones, shown in the program's locale with
 * widened columns and sidebar, and buttons carry fixed Portuguese words. instance() returns the
 * replacement given to setInstance(), or else a static desktop instance.
 */
#include "platform/env/environment.h"

#include "platform/widgets/screenfit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSplitter>
#include <QSysInfo>
#include <QTranslator>
#include <QTreeView>
#include <QWindow>
#include <algorithm>

namespace {
// When set, instance() returns this instead of the desktop instance; nothing here deletes it.
Environment *replacement = nullptr;
// Set by setEnding(); while true, showMessage, askYesNo, execDialog and the file pickers return at
// once.
bool programEnding = false;

// Words Qt's own Portuguese leaves in English (the kind column of the file dialogs).
class MissingQtWords : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // With no file loaded the base class would report itself empty; this translator answers from
    // code instead.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override
    {
        // An empty result means no translation here, so Qt falls back to the other translators or
        // to the source text.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(sourceText, "Folder") == 0)
            return QStringLiteral("Pasta");
        if (qstrcmp(sourceText, "Drive") == 0)
            return QStringLiteral("Unidade");
        return {};
    }
};

// The file model writes dates and sizes in the machine's locale ("14 Dec 2026 08:56",
// "58.05 KiB"): the program's own locale instead.
class FilesInProgramLocale : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Formats only display texts, and only over a file system model; everything else passes
        // through.
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        // The file model's isDir, size and lastModified take its own indexes, not the proxy's.
        const QModelIndex source = mapToSource(index);
        // Column 1 is the size, shown for files only, with one decimal in powers of 1024; column 3
        // is the modification time.
        if (index.column() == 1 && !files->isDir(source))
            return QLocale().formattedDataSize(files->size(source), 1,
                                               QLocale::DataSizeTraditionalFormat);
        if (index.column() == 3)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

// While it lives, the window in front is the transient owner of `window`: the window
// manager keeps a window above its owner, and a modal window owned by one that something
// covers (a full-screen window over the main window) opens behind it, leaving nothing to
// click. The owner it had comes back afterwards (a resident picker outlives its callers).
class OwnedByFrontWindow
{
public:
    explicit OwnedByFrontWindow(QWidget *window)
    {
        QWidget *front = Environment::frontWindow();
        // Leaves the owner alone when there is no window or front window, when the window is
        // itself in front, or when it is already shown.
        if (!window || !front || front == window || window->isVisible())
            return;
        // Creating the native windows makes windowHandle() non-null for both.
        window->createWinId();
        front->createWinId();
        m_window = window->windowHandle();
        QWindow *owner = front->windowHandle();
        if (!m_window || !owner || m_window->transientParent() == owner) {
            // Already owned by the front window: with nothing to restore, clearing m_window keeps
            // the destructor from acting.
            m_window = nullptr;
            return;
        }
        // Kept as a QPointer, so an owner destroyed in the meantime comes back as null.
        m_previous = m_window->transientParent();
        m_window->setTransientParent(owner);
    }
    ~OwnedByFrontWindow()
    {
        // A window destroyed before this guard leaves m_window null, and nothing is touched.
        if (m_window)
            m_window->setTransientParent(m_previous);
    }
    OwnedByFrontWindow(const OwnedByFrontWindow &) = delete;
    OwnedByFrontWindow &operator=(const OwnedByFrontWindow &) = delete;

private:
    QPointer<QWindow> m_window;
    QPointer<QWindow> m_previous;
};

int runFileDialog(QFileDialog &dialog)
{
    setUpFileDialog(&dialog);
    // The guard lives until exec() returns, so the dialog's own owner comes back as soon as it
    // closes.
    const OwnedByFrontWindow owner(&dialog);
    return dialog.exec();
}
} // namespace

QWidget *Environment::frontWindow()
{
    // A modal widget in front takes precedence over the active window; window() gives the
    // top-level window of either.
    QWidget *front = QApplication::activeModalWidget();
    if (!front)
        front = QApplication::activeWindow();
    return front ? front->window() : nullptr;
}

void setUpFileDialog(QFileDialog *dialog)
{
    // The non-native dialog builds Qt widgets (detail view, sidebar, splitter) that findChild can
    // reach and the proxy model can feed.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Parented to the dialog, so it goes with the dialog.
    dialog->setProxyModel(new FilesInProgramLocale(dialog));
    if (auto *detail = dialog->findChild<QTreeView *>()) {
        // The name takes what the other columns leave; theirs fit their titles and values.
        QHeaderView *header = detail->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // The places on the left ("Computador", the home folder) whole, not cut to "Com…".
    auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("splitter"));
    if (places && splitter && splitter->count() == 2) {
        // The sidebar gets its widest place plus its frames and 8 pixels; the splitter counts as
        // at least 600 wide and the file side keeps at least 300. With a wanted width of 150 and a
        // splitter 400 wide, this gives sizes 150 and 450.
        const int wanted = places->sizeHintForColumn(0) + 2 * places->frameWidth() + 8;
        const int total = std::max(splitter->width(), 600);
        splitter->setSizes({wanted, std::max(total - wanted, 300)});
    }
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
    // Any box other than Warning or Information shows the critical icon.
    const QMessageBox::Icon icon = box == Box::Warning       ? QMessageBox::Warning
                                   : box == Box::Information ? QMessageBox::Information
                                                             : QMessageBox::Critical;
    QMessageBox message(icon, title, text, QMessageBox::Ok);
    ScreenFit::makeRoomForTitle(&message);
    const OwnedByFrontWindow owner(&message);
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
    // Enter gives the default that defaultNo picks; Escape always answers No.
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    ScreenFit::makeRoomForTitle(&box);
    const OwnedByFrontWindow owner(&box);
    return box.exec() == QMessageBox::Yes;
}

bool loadQtTranslations(const QLocale &locale)
{
    // Parented to the application, and deleted here if no file loads. It looks for Qt's file "qt"
    // with "_" and the locale's name in Qt's translations folder.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // Installed last, so Qt asks it before Qt's own file; for any other text it answers empty, and
    // Qt's file is used.
    if (locale.language() == QLocale::Portuguese)
        QCoreApplication::installTranslator(new MissingQtWords(QCoreApplication::instance()));
    return true;
}

Environment::Answer Environment::askYesNoCancel(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // Enter answers Yes; Escape, or any other way of closing the box, ends in Cancel through the
    // default case.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    ScreenFit::makeRoomForTitle(&box);
    const OwnedByFrontWindow owner(&box);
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
    // A rejection while ending, so callers take the same path as a cancelled dialog.
    if (programEnding)
        return int(QDialog::Rejected);
    const OwnedByFrontWindow owner(dialog);
    return runDialog(dialog);
}

int Environment::runDialog(QDialog *dialog)
{
    // Runs exec() directly; execDialog adds the ending check and the owner guard around it.
    return dialog->exec();
}

QString Environment::saveFileName(QWidget *parent, const QString &caption, const QString &path,
                                  const QString &filter)
{
    if (programEnding)
        return {};
    QFileDialog dialog(parent, caption, path, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // selectedFiles().value(0) gives an empty string when nothing was chosen.
    return runFileDialog(dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0)
                                                      : QString();
}

QString Environment::openFileName(QWidget *parent, const QString &caption, const QString &path,
                                  const QString &filter)
{
    if (programEnding)
        return {};
    QFileDialog dialog(parent, caption, path, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0)
                                                      : QString();
}

QString Environment::directoryName(QWidget *parent, const QString &caption, const QString &path)
{
    if (programEnding)
        return {};
    QFileDialog dialog(parent, caption, path);
    dialog.setFileMode(QFileDialog::Directory);
    // Together with Directory mode, the dialog shows and returns folders only.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return runFileDialog(dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0)
                                                      : QString();
}

QDateTime Environment::now() const
{
    return QDateTime::currentDateTime();
}

QString Environment::computerName() const
{
    // Cut to at most 256 characters.
    return QSysInfo::machineHostName().left(256);
}

bool Environment::startDetached(const QString &program, const QStringList &arguments,
                                const QString &workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

Environment &Environment::instance()
{
    // Created on first call. The replacement is read on every call, so setInstance(nullptr) brings
    // back the desktop instance.
    static Environment desktop;
    return replacement ? *replacement : desktop;
}

void Environment::setInstance(Environment *environment)
{
    replacement = environment;
}
