#pragma once

#include "registries/upesqpcontas.h"

// The closing-account picker: the company's active gold suppliers and the active clients
// named in its parameter CONTA_REMESSSA_OURO. Keys and search box as the chart-of-accounts
// picker (upesqpcontas.h); the answer leaves PesqCodEmpresa as it was.
//
//     if (PesquisarContaFechamento())
//         econta->setText(PesqCodigo);   // and PesqNome
class TFPesqPContas_fechamento : public TFPesqPContas
{
    Q_OBJECT

public:
    explicit TFPesqPContas_fechamento(QWidget *parent = nullptr);

protected:
    // Reads the list parameter as saved (DM->qrParametros); a bad entry stops the reading
    // with an error naming CONTA_REMESSSA_OURO and the entry.
    ConsultaPesquisa consulta() const override;
    bool informaEmpresa() const override { return false; }
};

// The resident instance (CriarFormsResidentes), owned by the main window.
inline QPointer<TFPesqPContas_fechamento> FPesqPContas_fechamento;

// Shows the closing-account picker, its list read again each time. True when the user
// chose an account (PesqCodigo, PesqNome; Confirmou true). Throws what BuscaContas throws,
// before anything is shown. Makes the resident instance when start-up has not.
bool PesquisarContaFechamento();
