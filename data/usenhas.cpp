/*
 * Keeps user passwords: new ones become libsodium Argon2id strings, while values stored with the
 * old byte-wise XOR scrambling still match and are reported as such. A six-digit daily code comes
 * from an HMAC of the date under a per-database secret that the database gains on first need. The
 * database side reads and writes USUARIO rows on the main connection and finds the built-in user
 * by a case- and accent-free name comparison. Each libsodium call is preceded by IniciarSodium.
 */
#include "data/usenhas.h"

#include "data/schema.h"
#include "data/udm.h"
#include "data/uauditoria.h"
#include "data/usequencia.h"
#include "platform/env/environment.h"
#include "platform/text/cp1252.h"

#include <QMessageAuthenticationCode>
#include <sodium.h>
#include <stdexcept>

namespace
{
// sodium_init runs once, through the static's initializer; if it failed, every later call throws
// again.
void IniciarSodium()
{
    static const bool iniciado = sodium_init() >= 0;
    if (!iniciado)
        throw std::runtime_error("libsodium não pôde ser iniciada");
}

// The database stores Windows-1252; its five unused positions come back as the control
// characters of the same number, which must survive the round trip too.
QByteArray BytesDoTexto(const QString &texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (QChar c : texto) {
        // Example: U+0081 becomes byte 0x81 directly, while other characters, such as the euro
        // sign, go through the Windows-1252 table.
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            bytes.append(char(c.unicode()));
        else
            bytes.append(Cp1252::encode(QString(c)));
    }
    return bytes;
}
} // namespace

QString CriptografaSenha(const QString &senha, const QString &chave)
{
    const QByteArray k = BytesDoTexto(chave);
    // An empty key returns the password unchanged.
    if (k.isEmpty())
        return senha;
    QByteArray p = BytesDoTexto(senha);
    // Each byte is XORed with the key byte at its position modulo the key length: with a
    // three-byte key, byte 3 uses key byte 0.
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char combinado = char(p[i] ^ k[i % k.size()]);
        // A zero would cut the text short: the byte stays as it was.
        if (combinado != 0)
            p[i] = combinado;
    }
    return Cp1252::decode(p);
}

QString GerarHashSenha(const QString &senha)
{
    IniciarSodium();
    const QByteArray bytes = senha.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            hash, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Não foi possível gerar o hash da senha");
    return QString::fromLatin1(hash);
}

bool SenhaEhHash(const QString &armazenada)
{
    return armazenada.startsWith(QLatin1String("$argon2"));
}

ConferenciaSenha ConferirSenha(const QString &digitada, const QString &armazenada)
{
    if (digitada.isEmpty() || armazenada.isEmpty())
        return ConferenciaSenha::Invalida;
    // libsodium's hash strings begin with "$argon2", so any other stored text is treated as the
    // old scrambled form.
    if (SenhaEhHash(armazenada)) {
        IniciarSodium();
        const QByteArray hash = armazenada.toLatin1();
        const QByteArray bytes = digitada.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                        quint64(bytes.size())) == 0
                   ? ConferenciaSenha::Valida
                   : ConferenciaSenha::Invalida;
    }
    // The old form is matched by scrambling the typed text the same way and comparing in constant
    // time.
    return TextosIguais(CriptografaSenha(digitada, ChaveSenha), armazenada)
               ? ConferenciaSenha::ValidaAntiga
               : ConferenciaSenha::Invalida;
}

bool TextosIguais(const QString &a, const QString &b)
{
    IniciarSodium();
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    // Only the length is compared early; texts of equal length are compared in full by
    // sodium_memcmp.
    if (x.size() != y.size())
        return false;
    return sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

QString SenhaDoDia(const QByteArray &segredo, const QDate &data)
{
    const QByteArray mac =
        QMessageAuthenticationCode::hash(data.toString(QStringLiteral("yyyy-MM-dd")).toLatin1(),
                                         segredo, QCryptographicHash::Sha256);
    // Dynamic truncation of the MAC, as one-time codes do.
    const int inicio = mac.at(mac.size() - 1) & 0x0F;
    const quint32 valor =
        (quint32(uchar(mac.at(inicio))) & 0x7F) << 24 | quint32(uchar(mac.at(inicio + 1))) << 16 |
        quint32(uchar(mac.at(inicio + 2))) << 8 | quint32(uchar(mac.at(inicio + 3)));
    // The remainder keeps six decimal digits, zero-padded on the left: 4821 gives "004821".
    return QStringLiteral("%1").arg(valor % 1000000u, 6, 10, QLatin1Char('0'));
}

QByteArray NovoSegredoSenhaDia()
{
    IniciarSodium();
    QByteArray segredo(32, Qt::Uninitialized);
    randombytes_buf(segredo.data(), size_t(segredo.size()));
    return segredo;
}

// ---- Database side

void GarantirUsuarioAdmin()
{
    // A row named ADMIN in any case or accents counts as present, since the check goes through
    // UsuarioAdmin.
    if (!CodigoUsuarioAdmin().isEmpty())
        return;
    try {
        SaveTransaction gravacao;
        // The code comes from ProximoCodigo, which draws it on the separate sequence connection
        // before this insert; company 1 and active "S" are fixed.
        ExecutarSql(DM->Con,
                    QStringLiteral("insert into USUARIO (CODUSUARIO, CODEMPRESA, USUARIO, ATIVO) "
                                   "values (?, ?, ?, ?)"),
                    {ProximoCodigo(QStringLiteral("USUARIO")), QStringLiteral("1"),
                     QStringLiteral("ADMIN"), QStringLiteral("S")});
        gravacao.commit();
    } catch (const DatabaseError &erro) {
        // Re-thrown with the prefix and the original SQL code, so callers can still test the code.
        throw DatabaseError(QStringLiteral("Erro: ") + erro.message(), erro.sqlCode());
    }
}

namespace
{
// Every user's code, name, state and last access with the server's date, in the order of
// their codes: one statement answers the log-in window's list and, at the log-in, the
// built-in user's row.
QSqlQuery Usuarios()
{
    return ExecutarSql(DM->Con,
                       QStringLiteral("select CODUSUARIO, USUARIO, ATIVO, DT_ULTIMO_ACESSO, "
                                      "current_date from USUARIO order by CODUSUARIO"));
}
} // namespace

UsuarioAcesso UsuarioAdmin()
{
    QSqlQuery q = Usuarios();
    UsuarioAcesso admin;
    const auto tomar = [&q, &admin] {
        admin.codigo = q.value(0).toString();
        admin.usuario = q.value(1).toString();
        admin.datas.ultimoAcesso = q.value(3).toDate();
    };
    while (q.next()) {
        // Taken from each row, so the server's date is set whenever the table has any row, even
        // when no admin is found.
        admin.datas.servidor = q.value(4).toDate();
        // The row spelt exactly "ADMIN" wins over another spelling (the database compares
        // names without case and accents).
        if (q.value(1).toString() == QLatin1String("ADMIN")) {
            tomar();
            return admin;
        }
        // Only the first loose match is kept, and a later exact row still replaces it: rows
        // "Admin" (code 2) then "ADMIN" (code 5) give code 5.
        if (admin.codigo.isEmpty() &&
            MesmoNomeUsuario(q.value(1).toString(), QStringLiteral("ADMIN")))
            tomar();
    }
    return admin;
}

QString CodigoUsuarioAdmin()
{
    return UsuarioAdmin().codigo;
}

QStringList NomesUsuariosAtivos()
{
    QSqlQuery q = Usuarios();
    QStringList nomes;
    // ATIVO counts as active when it trims to S in either case, so "s " qualifies.
    while (q.next())
        if (q.value(2).toString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
            nomes << q.value(1).toString();
    return nomes;
}

bool MesmoNomeUsuario(const QString &a, const QString &b)
{
    const auto chave = [](const QString &nome) {
        QString letras;
        // Form D splits an accented letter into base letter and combining mark, and dropping the
        // marks keeps the base: "José  " and "JOSE" both become "jose". Leading blanks still
        // count.
        for (QChar c : nome.normalized(QString::NormalizationForm_D)) {
            if (c.category() != QChar::Mark_NonSpacing)
                letras += c;
        }
        while (letras.endsWith(QLatin1Char(' ')))
            letras.chop(1);
        return letras.toCaseFolded();
    };
    return chave(a) == chave(b);
}

bool BuscarUsuarioAtivo(const QString &nome, UsuarioAcesso *usuario)
{
    QSqlQuery q = ExecutarSql(DM->Con, SqlUsuariosAtivos(), {QStringLiteral("S")});
    // Columns follow SqlUsuariosAtivos: 0 code, 1 company, 2 name, 3 password, 4 audit, 5 last
    // access, 6 server date; DatasAcesso takes 6 before 5 because its server date comes first.
    while (q.next()) {
        // The database compares without case and accents; the name must match exactly.
        if (q.value(2).toString() != nome)
            continue;
        *usuario = {q.value(0).toString(), q.value(1).toString(),
                    q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString(), {q.value(6).toDate(), q.value(5).toDate()}};
        return true;
    }
    return false;
}

QString LerSenhaUsuario(const QString &codEmpresa, const QString &codUsuario)
{
    return ValorSql(DM->Con,
                    QStringLiteral("select SENHA from USUARIO where CODEMPRESA = ? "
                                   "and CODUSUARIO = ?"),
                    {codEmpresa, codUsuario})
        .toString();
}

void GravarSenhaUsuario(const QString &codEmpresa, const QString &codUsuario, const QString &senha)
{
    // Hashing runs before the transaction opens, so a hashing failure throws with nothing written.
    const QString hash = GerarHashSenha(senha);
    SaveTransaction gravacao;
    ExecutarSql(DM->Con,
                QStringLiteral("update USUARIO set SENHA = ? where CODEMPRESA = ? "
                               "and CODUSUARIO = ?"),
                {hash, codEmpresa, codUsuario});
    gravacao.commit();
}

QString SqlUsuariosAtivos()
{
    return QStringLiteral("select CODUSUARIO, CODEMPRESA, USUARIO, SENHA, AUDITORIA, "
                          "DT_ULTIMO_ACESSO, current_date from USUARIO where ATIVO = ? "
                          "order by CODUSUARIO");
}

QString SqlSegredoSenhaDia()
{
    return QStringLiteral("select SEGREDOSENHADIA from CONFIGURACOES where CODIGO = ?");
}

QByteArray SegredoSenhaDia()
{
    const QString sql = SqlSegredoSenhaDia();
    QByteArray segredo =
        QByteArray::fromHex(ValorSql(DM->Con, sql, {CodigoVersaoBanco}).toString().toLatin1());
    if (segredo.size() >= 32)
        return segredo;
    // A database made before the secret existed gets one now. Only an empty value is
    // replaced, so two stations starting at once end up with the same secret.
    const QString novo = QString::fromLatin1(NovoSegredoSenhaDia().toHex());
    ExecutarSql(DM->Con,
                QStringLiteral("update CONFIGURACOES set SEGREDOSENHADIA = ? where CODIGO = ? "
                               "and (SEGREDOSENHADIA is null or SEGREDOSENHADIA = '')"),
                {novo, CodigoVersaoBanco});
    // With no CONFIGURACOES row the update changed nothing, so the row is inserted with the new
    // secret.
    if (ValorSql(DM->Con, QStringLiteral("select count(*) from CONFIGURACOES where CODIGO = ?"),
                 {CodigoVersaoBanco})
            .toInt() == 0)
        ExecutarSql(DM->Con,
                    QStringLiteral("insert into CONFIGURACOES (CODIGO, SEGREDOSENHADIA) "
                                   "values (?, ?)"),
                    {CodigoVersaoBanco, novo});
    // Read again instead of using novo, so a secret another station stored first is the one
    // returned.
    segredo =
        QByteArray::fromHex(ValorSql(DM->Con, sql, {CodigoVersaoBanco}).toString().toLatin1());
    // A stored value that is neither empty nor 32 bytes of hex is left alone by the update, so
    // this read still falls short.
    if (segredo.size() < 32)
        throw DatabaseError(QStringLiteral("Não foi possível gravar a senha do dia no banco."));
    return segredo;
}

QString SenhaDoDiaBanco(const QDate &data)
{
    // The secret is read on each call, which may also create it.
    return SenhaDoDia(SegredoSenhaDia(), data);
}

bool ConfereSenhaDoDia(const QString &digitada)
{
    // Blank input is refused before the secret is read or created.
    if (digitada.trimmed().isEmpty())
        return false;
    return TextosIguais(digitada, SenhaDoDiaBanco(Environment::instance().today()));
}
