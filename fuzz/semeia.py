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


if __name__ == '__main__':
    main()
