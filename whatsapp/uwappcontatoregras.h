#pragma once

#include "data/ufuncoes.h"

#include <QList>
#include <QPair>
#include <QString>

// Widget-free rules of the WhatsApp contacts and message dialogs.

// Whether a bot contact passes the filter box: the filter, without accents and in upper
// case, is part of the name, the phone or the phone-book name (likewise compared). An empty
// filter (after trimming) lets every contact pass.
bool ContatoAtendeFiltro(const QString &filtro, const QString &nome, const QString &telefone,
                         const QString &nomeAgenda);

// A contact without a name and without a phone-book name is never listed.
bool ContatoListavel(const QString &nome, const QString &nomeAgenda);

// The row's bold line: the name (the phone when there is none), then the phone-book name in
// parentheses when there is one.
QString TextoNomeContato(const QString &nome, const QString &telefone, const QString &nomeAgenda);

// The row's phone: as stored when `contato` is "S", otherwise its digits only.
QString TextoTelefoneContato(const QString &telefone, const QString &contato);

// The chosen contacts in list order: (contact id as text, flag). The flag is empty or "N"
// for not chosen and "S" for chosen. Built once from the listed contacts, so that choices
// survive filtering.
class SelecaoContatos
{
public:
    bool vazia() const { return m_pares.isEmpty(); }
    void adiciona(const QString &id) { m_pares.append({id, QString()}); }

    // The ids whose flag is "S", in list order.
    void ContatosSelecionados(TArrayStr &lista) const;
    int QuantidadeSelecionados() const;
    bool ContatoSelecionado(const QString &id) const;
    // Nothing when the id is not in the list.
    void MarcaContato(const QString &id, const QString &flag);

private:
    QList<QPair<QString, QString>> m_pares;
};

// The contact ids to queue a message for: the ones that are whole numbers above 0, in order.
QList<int> ContatosParaEnvio(const TArrayStr &ids);

// The characters of a message that the database's character set (WIN1252) cannot hold
// (emoji, most often), each once, in the order they first appear; empty when none.
QString CaracteresNaoSuportados(const QString &texto);
