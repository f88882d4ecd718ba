// The table server's dispatcher fed whole byte streams from up to eight connections, with peers
// closing and resetting and the operator kicking, dealing, stopping and starting in between.
//
// Input: lines, each one event.
//   c        a new connection (numbered from 0 in order)
//   0..7...  connection N sends the rest of the line as one read
//   fN, rN   connection N closes in order / breaks
//   kN       the operator kicks seat N
//   d, p, P  the operator deals / allows / forbids revoking
//   s, i     the operator stops / starts the server
//   nN       the operator picks level N
// Every message the server writes must end with ";" with its quotes paired, every log line must
// be short, and the seat table must stay consistent.
#include "aplicacao.h"
#include "server/servidor.h"
#include "soquetefalso.h"
#include "verifica.h"

#include <QCoreApplication>
#include <QPointer>

#include <vector>

namespace {

// The server must never write what a receiver could misread: each message is whole commands
// whose quoted stretches all close.
void confereMensagem(const QByteArray &m)
{
    VERIFICA(m.endsWith(';'));
    bool aspas = false;
    for (int i = 0; i < m.size(); ++i)
        if (m.at(i) == '"' && (i == 0 || m.at(i - 1) != '\\'))
            aspas = !aspas;
    VERIFICA(!aspas);
}

void confereMesa(const ServidorVelca &s)
{
    int ocupados = 0;
    for (int i = 1; i <= 4; ++i)
        ocupados += s.ocupado(i) ? 1 : 0;
    VERIFICA(s.conectados() == ocupados);
    VERIFICA(s.distribuidor() >= 0 && s.distribuidor() <= 4);
    for (int i = 1; i <= 4; ++i)
        VERIFICA(s.nome(i).size() <= ServidorVelca::limiteApelido);
}

int digito(const QByteArray &linha)
{
    return linha.size() > 1 && linha.at(1) >= '0' && linha.at(1) <= '9' ? linha.at(1) - '0' : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<QPointer<SoqueteFalso>> conexoes;
    {
        ServidorVelca servidor;
        servidor.setSemente(1);
        servidor.setEnderecosLocais([] { return QStringLiteral("192.0.2.1"); });
        QObject::connect(&servidor, &ServidorVelca::log, [](const QString &linha) { VERIFICA(linha.size() < 200); });
        servidor.inicia(0, QHostAddress::LocalHost);

        const QByteArray entrada(reinterpret_cast<const char *>(data), int(size));
        for (const QByteArray &linha : entrada.split('\n')) {
            if (linha.isEmpty())
                continue;
            const char op = linha.at(0);
            const int n = digito(linha);
            SoqueteFalso *c = n >= 0 && n < int(conexoes.size()) ? conexoes[n].data() : nullptr;
            if (op == 'c' && conexoes.size() < 8) {
                auto *novo = new SoqueteFalso;
                novo->escrito = confereMensagem;
                conexoes.emplace_back(novo);
                servidor.acolhe(novo);
            } else if (op >= '0' && op <= '7') {
                const int k = op - '0';
                if (k < int(conexoes.size()) && conexoes[k])
                    conexoes[k]->chega(linha.mid(1));
            } else if (op == 'f' && c) {
                c->fechaPeloPar();
            } else if (op == 'r' && c) {
                c->fechaPeloPar(QAbstractSocket::NetworkError);
            } else if (op == 'k') {
                servidor.expulsa(n);
            } else if (op == 'd') {
                servidor.distBtClick();
            } else if (op == 'p' || op == 'P') {
                servidor.setRenunciaPermitida(op == 'p');
            } else if (op == 's') {
                servidor.para();
            } else if (op == 'i') {
                servidor.inicia(0, QHostAddress::LocalHost);
            } else if (op == 'n' && n >= 0) {
                servidor.setNivel(n);
            }
            confereMesa(servidor);
        }
    }
    // The server is gone; what it left to be deleted goes now, and so does what it still held.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto &c : conexoes)
        delete c.data();
    return 0;
}
