#pragma once

#include "registries/upesqpadrao.h"

#include <QPointer>

class QTableWidget;

// The user picker: the users of the current company, active or not ("Ativo" Sim / Não).
//
//     if (PesquisarOperador())
//         ecodusuario->setText(PesqCodigo);   // and PesqCodEmpresa
//
// Enter in the search box (or "Pesquisar") lists the users: all of them for a blank text,
// the one of that code with "F-2 Código", those whose name holds the text as typed
// (letter case counts) with "F-1 Descrição". Enter or a double click on a row chooses it
// and closes; Esc in the list goes back to the search box; Esc in the search box closes
// without an answer.
class TFPesqOperador : public TFPesqPadrao
{
    Q_OBJECT

public:
    explicit TFPesqOperador(QWidget *parent = nullptr);

    QTableWidget *ListView1 = nullptr;

    // Lists the users for the search box's text and focuses the list. Throws DatabaseError.
    void Buscarusuario();

protected:
    void pesquisar() override { Buscarusuario(); }

private:
    void escolher();
};

// The resident instance (CriarFormsResidentes), owned by the main window.
inline QPointer<TFPesqOperador> FPesqOperador;

// Shows the user picker as it was left. True when the user chose a row: its code and
// company are then in PesqCodigo and PesqCodEmpresa (Confirmou true). Makes the resident
// instance when start-up has not.
bool PesquisarOperador();
