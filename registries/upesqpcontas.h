#pragma once

#include "registries/upesqpadrao.h"
#include "registries/upesqregras.h"

#include <QPointer>

class DataGrid;
class MemoryDataset;

// The chart-of-accounts picker: the active expense accounts of the current company.
//
// How a form picks an account (the parameters form, the expense-account statement):
//
//     if (PesquisarPlanoContas())
//         econta->setText(PesqCodigo);   // also PesqNome and PesqCodEmpresa
//
// In the search box, "F-1 Descrição" moves to the first name that begins with the text
// as typed (letter case counts) and "F-2 Código" to the code equal to it; a text that
// begins no name (no code) is cleared. Enter there goes to the grid; Enter in the grid chooses the
// row and closes; Esc in the grid goes back to the search box; Esc in the search box
// closes without an answer.
class TFPesqPContas : public TFPesqPadrao
{
    Q_OBJECT

public:
    explicit TFPesqPContas(QWidget *parent = nullptr);

    MemoryDataset *sqlpcontas = nullptr;
    DataGrid *DBGrid1 = nullptr;

    // Reads the list again and orders it by the chosen radio. Throws DatabaseError, or
    // std::runtime_error for a bad code list of the company's parameters.
    void BuscaContas();

protected:
    virtual ConsultaPesquisa consulta() const;
    // The answer sets PesqCodEmpresa too.
    virtual bool informaEmpresa() const { return true; }
    void pesquisar() override;

private:
    void ordenar();
    void localizar(const QString &texto);
    void escolher();
};

// The resident instance, made at start-up (CriarFormsResidentes) and owned by the main
// window; it keeps its search text and radio choice from one use to the next.
inline QPointer<TFPesqPContas> FPesqPContas;

// Shows the chart-of-accounts picker over a freshly read list. True when the user chose
// an account: its code, name and company are then in PesqCodigo, PesqNome and
// PesqCodEmpresa; false leaves them as they were. Confirmou tells the same. Throws what
// BuscaContas throws, before anything is shown. Makes the resident instance when start-up
// has not (tools, tests).
bool PesquisarPlanoContas();
