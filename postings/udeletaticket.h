#pragma once

#include "postings/ulistaanalise.h"

// Copies the analysis into analizeouro_apagados (every column, the deleting user; the database
// stamps the date and time) and deletes it, both in one save: all or nothing. Only the
// company's own row is touched. Throws DatabaseError.
void ApagaAnalise(const QString &codEmpresa, const QString &idAnalize, const QString &codUsuario);

// "Deletar Analise": deletes the current analysis of the period's list, without a question,
// after archiving it. A failure shows "Erro salvando dados" and changes nothing.
class TFdeletaticket : public TFListaAnalise
{
    Q_OBJECT

public:
    explicit TFdeletaticket(QWidget *parent = nullptr);

    DateEdit *&edtInicial = dataInicial;
    DateEdit *&edtFinal = dataFinal;

    void APAGATICKET();

protected:
    CondicaoSql sqlLista() const override;
    void executaAcao() override { APAGATICKET(); }
};
