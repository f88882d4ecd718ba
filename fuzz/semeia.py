#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

The seeds are the worked exchange of a whole table, every command in both directions, and the
edge cases the protocol is known for. Run it again after changing a seed; the files are committed.
"""
import os

AQUI = os.path.dirname(os.path.abspath(__file__))

# Every command as each side sends it, and the tricky texts.
COMANDOS = [
    b'OK;', b'FL;', b'NM "Ana" 1;', b'NM 1 "Ana";LI;', b'NM 4 "Bia";', b'NM 1 "Bia" 2 "Ana";',
    b'NM 2 "Caio" 3 "Bia" 4 "Ana" 1 "Duda";', b'LI;',
    b'DK 3 4 3 7 1 3 1 4 1 14 4 3 4 14 2 3 2 12 2 14 3 1 6;', b'RE;', b'IN 4;', b'SN 3 6;',
    b'SN 4 3 6;', b'SN 1 14;RE;', b'CH "oi \\"pessoal\\"";', b'CH 3 "oi \\"pessoal\\"";',
    b'RR 2 1 1;', b'FC 4;', b'DS;', b'AR 4;', b'CH 4 "-Jogador expulso-";',
]
BORDAS = [
    b'IN 4;LI;', b'NM "Ana Rosa" 1;', b'NM "" 1;', b'CH "a b;c";', b'SN 03 7;', b'XX 1;',
    b'IN x;LI;', b'CH "C:\\";', b'CH "abc\\";', b'NM "abc\\" 1;', b'CH 0 "<srv>";', b'OK; ',
    b'""  x;', b'"x";', b'ab"c d"e f;', b'CH "say \\"hi\\"";', b'NM 3 "Ana" 4 "Bia" 1 "Caio";LI;',
    b'OK', b'', b'AR 0;AR 5;AR -1;AR 2147483647;', b'SN 1 99999999999;', b'CH \xe9\xe7\x80\x81;',
    b'NM "Jos\xe9" 2;', b'CH ab\\;SN 1 2;', b'CH "c d"\\;', b'SN 5 99;SN 0 0;SN -1 -1;',
]


def escreve(alvo, nome, dados):
    pasta = os.path.join(AQUI, 'corpus', alvo)
    os.makedirs(pasta, exist_ok=True)
    with open(os.path.join(pasta, nome), 'wb') as f:
        f.write(dados)


def textos():
    for i, t in enumerate(COMANDOS):
        yield 'comando-%02d' % i, t
    for i, t in enumerate(BORDAS):
        yield 'borda-%02d' % i, t
    yield 'todos', b''.join(COMANDOS + BORDAS)


def servidor():
    """Scripts for the server target: lines of events, see alvo_servidor.cpp."""
    mesa = [b'p', b'c', b'0NM "Ana" 1;', b'c', b'1NM "Bia" 2;', b'c', b'2NM "Caio" 1;', b'c',
            b'3NM "Duda" 2;']
    # Ana sits at seat 3, Bia 2, Caio 1, Duda 4; Ana deals first and Duda leads.
    exemplo = mesa + [
        b'0OK;', b'1OK;', b'2OK;', b'3OK;', b'3SN 3 6;', b'2SN 1 14;RE;', b'1SN 3 13;', b'0SN 3 12;',
        b'1AR 4;', b'0CH "oi \\"pessoal\\"";', b'1DS;', b'0OK;', b'1OK;', b'2OK;', b'3OK;', b'k4',
        b'f2']
    yield 'exemplo', b'\n'.join(exemplo)
    yield 'confirmacoes-sem-assento', b'\n'.join([b'c', b'0OK;OK;OK;OK;', b'0NM "Eva" 1;'])
    yield 'aspas-chat', b'\n'.join(mesa + [b'2CH "abc\\";', b'2SN 3 7;', b'2OK;'])
    yield 'aspas-nome', b'\n'.join([b'c', b'0NM "abc\\" 1;', b'0NM "abc" 1;'])
    yield 'partido', b'\n'.join(mesa + [b'2S', b'2N 1 1', b'24;', b'2CH "a b;c', b'2 d";'])
    yield 'quinto', b'\n'.join(mesa + [b'c', b'4NM "Eva" 1;CH "x";DS;SN 1 2;OK;', b'f4', b'4OK;'])
    yield 'nome-longo', b'\n'.join([b'c', b'0NM "' + b'n' * 300 + b'" 2;', b'c', b'1NM "Bia" 1;'])
    yield 'chat-em-rajada', b'\n'.join(mesa + [b''.join(b'2CH "l%d";' % i for i in range(40))])
    yield 'saidas', b'\n'.join(mesa + [b'r0', b'f1', b'c', b'c', b'4NM "Eva" 1;', b'k3', b'k1'])
    yield 'desliga-liga', b'\n'.join(mesa + [b's', b'0OK;', b'k1', b'd', b'i', b'c', b'0OK;'])
    yield 'lider-e-deal', b'\n'.join(mesa + [b'0DS;', b'1DS;', b'd', b'P', b'n5', b'd', b'n1', b'd'])
    yield 'malformados', b'\n'.join(mesa + [b'0SN x 3;CH "perdido";', b'1AR dois;', b'2XX 1;ok;  ;zz"q";',
                                            b'3NM "DS" 1;NM "Outra" 2;', b'1AR 0;AR 5;AR -1;'])
    for i, t in enumerate(COMANDOS + BORDAS):
        yield 'comando-%02d' % i, b'c\n0' + t


# The four hands of the worked exchange's first deal, by seat as Caio sees them (Caio 1, Bia 2,
# Ana 3, Duda 4); the trump is the six of clubs, in Ana's hand.
MAOS = {
    1: '3 4 3 7 1 3 1 4 1 14 4 3 4 14 2 3 2 12 2 14',
    2: '3 2 3 13 4 2 4 6 4 12 4 13 4 7 2 2 2 13 2 7',
    3: '3 12 3 11 1 5 1 6 1 12 1 11 4 5 4 11 2 5 2 6',
    4: '3 3 3 5 3 6 3 14 1 2 1 13 1 7 4 4 2 4 2 11',
}
ORDEM = [2, 3, 4, 5, 6, 12, 11, 13, 7, 14]


def mao_inteira(trunfo=1, primeiro=4):
    """The relay of a whole hand as seat 1 receives it: each player leads or follows with the first
    card it may play, so every trick is legal and the hand ends after ten."""
    maos = {}
    for assento, texto in MAOS.items():
        n = [int(x) for x in texto.split()]
        maos[assento] = [(n[i], n[i + 1]) for i in range(0, 20, 2)]
    saida = primeiro
    linhas = []
    for _ in range(10):
        mesa = []
        for k in range(4):
            assento = (saida - 1 + k) % 4 + 1
            mao = maos[assento]
            naipe = mesa[0][1][0] if mesa else None
            carta = next((c for c in mao if c[0] == naipe), mao[0])
            mao.remove(carta)
            mesa.append((assento, carta))
            linhas.append(b'SN %d %d %d;' % (assento, carta[0], carta[1]))
        naipe = mesa[0][1][0]

        def forca(jogada):
            c = jogada[1]
            return (c[0] == trunfo, c[0] == naipe, ORDEM.index(c[1]))
        saida = max(mesa, key=forca)[0]
    return linhas


def sessao():
    """Streams from the server as one player receives them; see alvo_sessao.cpp."""
    dk = b'DK ' + MAOS[1].encode() + b' 3 1 6;'
    entrada = [b'OK;', b'NM 1 "Caio" 2 "Bia" 3 "Ana";', b'NM 4 "Duda";', dk, b'RE;', b'IN 4;']
    # The worked exchange as Caio receives it, from his OK to the last departure.
    exemplo = entrada + [
        b'SN 4 3 6;', b'SN 1 1 14;', b'SN 2 3 13;', b'SN 3 3 12;', b'RR 2 1 1;',
        b'CH 3 "oi \\"pessoal\\"";', b'DK 3 2 3 13 4 2 4 6 4 12 4 13 4 7 2 2 2 13 2 7 2 1 6;', b'RE;',
        b'IN 3;', b'LI;', b'CH 4 "-Jogador expulso-";', b'FC 4;']
    yield 'exemplo-caio', b''.join(exemplo)
    # As Ana receives it: she is seated first and leads.
    yield 'exemplo-ana', b''.join([
        b'OK;', b'NM 1 "Ana";LI;', b'NM 4 "Bia";', b'NM 3 "Caio";', b'NM 2 "Duda";',
        b'DK 3 12 3 11 1 5 1 6 1 12 1 11 4 5 4 11 2 5 2 6 1 1 6;', b'RE;', b'IN 2;', b'SN 2 3 6;',
        b'SN 3 1 14;', b'SN 4 3 13;', b'SN 1 3 12;', b'RR 4 3 1;', b'CH 1 "oi \\"pessoal\\"";'])
    inteira = entrada + mao_inteira()
    yield 'mao-inteira', b''.join(inteira)
    # Two whole hands and a deal that follows, the second with Caio's own plays relayed first.
    yield 'duas-maos', b''.join(inteira + [b'LI;', dk, b'IN 1;'] + mao_inteira(primeiro=1) + [b'LI;'])
    for i, t in enumerate(COMANDOS):
        yield 'comando-%02d' % i, b''.join(entrada) + t
    bordas = [
        b'DK 3 4 3 7 1 3 1 4 1 14 4 3 4 14 2 3 2 12 9 99 3 1 6;',       # a card out of range
        b'DK 3 4 3 4 3 4 1 4 1 14 4 3 4 14 2 3 2 12 2 14 3 1 6;',        # the same card three times
        b'DK 3 4 3 7 1 3 1 4 1 14 4 3 4 14 2 3 2 12 2 14 7 1 6;',        # the trump's holder
        b'DK 3 4 3 7 1 3 1 4 1 14 4 3 4 14 2 3 2 12 2 14 3 0 0;',        # no trump card
        b'DK 0 0 -1 -1 5 5 2147483647 1 1 14 4 3 4 14 2 3 2 12 2 14 -3 1 6;',
        b'DK 3 4 3 7 1 3;OK;',                                           # too few numbers
        b'DK 3 4 3 7 1 3 1 4 1 14 4 3 4 14 2 3 2 12 2 14 3 1 6 5 5;',    # too many
        b'IN 0;IN 5;IN -1;IN 99999999999;', b'SN 0 1 14;SN 5 1 14;SN 1 0 14;SN 1 1 15;SN 1 5 2;',
        b'SN 2 3 6;SN 2 3 6;SN 2 3 6;SN 2 3 6;SN 2 3 6;', b'RR 0 4 1;RR 2 5 1;RR 2 1 7;RR 2 1 1;RR 2 1 1;',
        b'FC 0;FC 5;FC 3;FC 3;', b'NM 0 "x";NM 5 "y";NM 2 "z" 9 "w";NM 1;', b'NM 1 "' + b'n' * 300 + b'";',
        b'CH 9 "x";CH -1 "x";CH 0 "<srv>";CH 2 "abc\\";SN 2 3 6;', b'CH 2 "a;b";SN 2 3 6;',
        b'IN x;LI;', b'SN 2 3;', b'XX 1 2;ok;  ;zz"q";', b'FL;OK;', b'OK;OK;OK;', b'LI;LI;DS;',
        b'IN 1;IN 1;SN 1 3 4;SN 1 3 4;', b'CH 1 "' + b'\\' * 50 + b'";',
        b'\xe9\xe7\x80\x81;CH 2 "\xe9\x80";',
    ]
    for i, t in enumerate(bordas):
        yield 'borda-%02d' % i, b''.join(entrada) + t


def main():
    for nome, t in textos():
        escreve('token', nome, t)
        escreve('cp1252', nome, t)
        # The framing target takes four bytes of cutting seed first.
        escreve('enquadramento', nome, b'\x01\x02\x03\x04' + t)
        escreve('enquadramento', nome + '-cortes', b'\xff\x00\x10\x07' + t * 3)
    escreve('cp1252', 'todos-os-bytes', bytes(range(256)))
    escreve('cp1252', 'utf16', 'Ação — “aspas” €‰ 日本'.encode('utf-16-le'))
    for i, t in enumerate([b'3', b'03', b'-1', b'+7', b'', b'x', b'99999999999', b'2147483647',
                           b'-2147483648', b'2147483648', b'-', b'+', b'1 2', b'7a', b'\xb2',
                           b'0000000000000000000001', b'-0']):
        escreve('inteiro', 'numero-%02d' % i, t)
    for nome, t in servidor():
        escreve('servidor', nome, t)
    # The session target takes a byte of mode and four bytes of cutting seed first: each stream
    # for the session alone, a clicking player and the bot both ways.
    for nome, t in sessao():
        for modo, sufixo in enumerate(['', '-clique', '-bot', '-aleatorio']):
            escreve('sessao', nome + sufixo, bytes([modo]) + b'\x01\x02\x03\x04' + t)


if __name__ == '__main__':
    main()
