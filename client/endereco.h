#pragma once

#include <QString>

// What the player typed in the server box, read for connecting: an IPv4 address in dotted form or
// a host name (resolved when connecting). erro holds the message to show, in Portuguese, when the
// text cannot be used; host is then empty.
struct EnderecoServidor
{
    QString host;
    QString erro;
    int porta = 0;   // from "address:port"; 0 when the text names no port
};

EnderecoServidor interpretaEndereco(const QString &texto);
