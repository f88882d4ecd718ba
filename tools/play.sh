#!/usr/bin/env bash
# Starts a local table from the release build: the server console, already listening, bots in the
# empty seats and the player window for the person at this machine. Called by `./velca play`.
set -euo pipefail
cd "$(dirname "$0")/.."

PORTA=12336
BIN=build/bin
bots=3
nome="${USER:-}"
[ -n "$nome" ] || nome="Voce"
dupla=1
atraso=700

uso() {
    cat <<'TXT'
uso: ./velca play [--bots N] [--name APELIDO] [--team 1|2] [--delay MS]

  --bots N       robôs à mesa, de 0 a 3 (padrão 3: você joga com um robô de parceiro
                 contra dois robôs). Com menos robôs, os lugares que sobram ficam para
                 pessoas que se conectam pela rede a este computador, porta 12336.
  --name APELIDO seu apelido (padrão: o seu usuário, ou "Voce").
  --team 1|2     a sua dupla (padrão 1). Os robôs ocupam primeiro a dupla adversária,
                 depois o lugar do seu parceiro.
  --delay MS     pausa dos robôs antes de cada jogada, em milissegundos (padrão 700).
TXT
}

while [ $# -gt 0 ]; do
    case "$1" in
        --bots) bots="${2:-}"; shift 2 ;;
        --bots=*) bots="${1#*=}"; shift ;;
        --name) nome="${2:-}"; shift 2 ;;
        --name=*) nome="${1#*=}"; shift ;;
        --team) dupla="${2:-}"; shift 2 ;;
        --team=*) dupla="${1#*=}"; shift ;;
        --delay) atraso="${2:-}"; shift 2 ;;
        --delay=*) atraso="${1#*=}"; shift ;;
        -h|--help) uso; exit 0 ;;
        *) echo "velca play: opção desconhecida: $1" >&2; uso >&2; exit 2 ;;
    esac
done

case "$bots" in 0|1|2|3) ;; *) echo "velca play: --bots deve ser de 0 a 3" >&2; exit 2 ;; esac
case "$dupla" in 1|2) ;; *) echo "velca play: --team deve ser 1 ou 2" >&2; exit 2 ;; esac
case "$atraso" in ''|*[!0-9]*) echo "velca play: --delay deve ser um número de milissegundos" >&2; exit 2 ;; esac

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "velca play: é preciso uma sessão gráfica (DISPLAY não está definido)." >&2
    exit 1
fi
for programa in velcaOnlineServer velcaBot; do
    if [ ! -x "$BIN/$programa" ]; then
        echo "velca play: $BIN/$programa não foi encontrado; rode ./velca build" >&2
        exit 1
    fi
done

escutando() {
    if command -v ss >/dev/null 2>&1; then
        [ -n "$(ss -Hltn "sport = :$PORTA" 2>/dev/null)" ]
    else
        # A probe connection: the server accepts and forgets it, and the first bot reuses its slot.
        (exec 3<>"/dev/tcp/127.0.0.1/$PORTA") 2>/dev/null
    fi
}

if escutando; then
    echo "velca play: a porta $PORTA já está em uso (há outro servidor aberto?)" >&2
    exit 1
fi

registros="$(mktemp -d "${TMPDIR:-/tmp}/velca-play.XXXXXX")"
pids=()
servidor=""
encerra() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    if [ -n "$servidor" ]; then
        kill "$servidor" 2>/dev/null || true
    fi
    wait 2>/dev/null || true
    rm -rf "$registros"
}
trap encerra EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The console goes to the top right corner of the screen, clear of the player's table, which opens
# at its usual place on the left (a second player window on this machine opens beside it).
"$BIN/velcaOnlineServer" --listen --substitute 10 -qwindowgeometry -0+0 &
servidor=$!

# Up to about ten seconds for the console to start listening.
for _ in $(seq 1 100); do
    escutando && break
    if ! kill -0 "$servidor" 2>/dev/null; then
        echo "velca play: o servidor fechou antes de escutar" >&2
        exit 1
    fi
    sleep 0.1
done
if ! escutando; then
    echo "velca play: o servidor não começou a escutar na porta $PORTA" >&2
    exit 1
fi

# The opposing pair first, then the partner's seat: with three bots the person sits with a bot
# partner. Each bot is seated before the next one connects, so each gets the team it asks for.
outra=$((3 - dupla))
duplasRobos=("$outra" "$dupla" "$outra")
[ "$bots" -eq 2 ] && duplasRobos=("$outra" "$outra")
nomesRobos=("Bot Ana" "Bot Rui" "Bot Lia")
for ((i = 0; i < bots; i++)); do
    log="$registros/bot$i.log"
    "$BIN/velcaBot" --server 127.0.0.1 --port "$PORTA" --name "${nomesRobos[$i]}" \
        --team "${duplasRobos[$i]}" --delay "$atraso" 2>"$log" &
    pids+=($!)
    for _ in $(seq 1 50); do
        grep -q "sentou" "$log" 2>/dev/null && break
        kill -0 "${pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q "sentou" "$log" 2>/dev/null; then
        echo "velca play: o robô ${nomesRobos[$i]} não se sentou:" >&2
        cat "$log" >&2
        exit 1
    fi
done

if [ "$bots" -lt 3 ]; then
    ip="$(hostname -I 2>/dev/null | awk '{print $1}')"
    echo "velca play: $((3 - bots)) lugar(es) livre(s); outras pessoas conectam em ${ip:-este computador}, porta $PORTA."
fi

if [ ! -x "$BIN/velcaOnline" ]; then
    echo "velca play: o programa do jogador ($BIN/velcaOnline) ainda não foi compilado." >&2
    echo "velca play: a mesa está aberta na porta $PORTA; feche a janela do servidor ou tecle Ctrl+C para encerrar." >&2
    wait "$servidor" || true
    servidor=""
    exit 0
fi

"$BIN/velcaOnline" --server 127.0.0.1 --name "$nome" --team "$dupla" --connect || true
