#pragma once

#include "data/usomalancamentos.h"
#include "statements/uestatisticaregras.h"

#include <functional>

class MemoryDataset;

// The reads of the client statistics apart from the form (the form and the bench run
// them): the balance before the start through the ledger sums, the postings opened to load
// as they are shown with their running sub-totals written as they arrive, and the day
// table from one grouped read. `etapa` hears the step names as the work goes on.
struct PesquisaEstatistica {
    SomaValores anterior;
    ResultadoEstatistica resultado;
};

PesquisaEstatistica PesquisarEstatistica(MemoryDataset *lancamentos, const FiltroEstatistica &f,
                                         const OrdemEstatistica &ordem, double taxaMensal,
                                         const std::function<void(const QString &)> &etapa = {});
