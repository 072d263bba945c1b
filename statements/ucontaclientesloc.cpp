/*
 * A small dialog that moves a dataset's current row while a name is typed. Each text change looks
 * for a partial match on "nome". Enter accepts and Esc rejects. LocalizarNome creates the box over
 * the caller, runs it as a modal dialog and frees it on return. It then reports whether the
 * dataset still has rows.
 */
#include "statements/ucontaclientesloc.h"

#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <memory>

TFcontaclientesLoc::TFcontaclientesLoc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FcontaclientesLoc"));
    setWindowTitle(QStringLiteral("Localizar"));
    // No border icons: Enter or Esc closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Label1 = new QLabel(QStringLiteral("Conteúdo"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1, 1);
    setMinimumWidth(360);
    connect(Edit1, &QLineEdit::textChanged, this, &TFcontaclientesLoc::localizar);
}

void TFcontaclientesLoc::localizar(const QString &texto)
{
    // Without a dataset, or with one closed or empty, typing does nothing.
    if (!DadosLocalizar || !DadosLocalizar->isOpen() || DadosLocalizar->isEmpty())
        return;
    DadosLocalizar->locate(QStringLiteral("nome"), {texto}, MemoryDataset::PartialKey);
}

void TFcontaclientesLoc::keyPressEvent(QKeyEvent *event)
{
    // Both Return and the keypad Enter accept the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event); // Esc rejects
}

bool LocalizarNome(QWidget *dono, MemoryDataset *dados)
{
    // The unique_ptr deletes the dialog when this function returns, instead of leaving it to its
    // parent.
    const auto localizar = std::make_unique<TFcontaclientesLoc>(dono);
    localizar->DadosLocalizar = dados;
    Environment::instance().execDialog(localizar.get());
    // Whether a match was found doesn't affect the result; only an open, non-empty dataset counts.
    return dados && dados->isOpen() && !dados->isEmpty();
}
