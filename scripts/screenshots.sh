#!/usr/bin/env bash
# Makes the pictures of docs/guida.md (docs/img/*.png) from the real window under Xvfb.
# It builds a demonstration data folder with creavelt-cli (a made-up client with its
# settings and mapping tables), runs a real conversion of the sample electronic invoices
# to show FT.PDF, then opens the window over the same folder and photographs its pages.
# Run it again after any change of the window; then look at the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target creavelt-cli creavelt-screenshots >&2

root="$PWD"
cli="$root/build/release/cli/creavelt-cli"
shoot="$root/build/release/docs/screenshots/creavelt-screenshots"
img="$root/docs/img"
# A fixed folder, so the paths the pictures show stay the same from one run to the next.
work=/tmp/creavelt-guida
rm -rf "$work"
trap 'rm -rf "$work"' EXIT
data="$work/dati/rossi"
out="$work/VELT/rossi/"
invoices="$work/fatture/rossi"
mkdir -p "$out" "$invoices" "$img"

c() { "$cli" --data "$data" "$@"; }

# A made-up client: Ferramenta Rossi, whose invoices come as electronic invoices and whose
# earlier invoicing program kept its archive in a folder.
c config set Utente "Ferramenta Rossi S.r.l."
c config set Percorso "$out"
c config set Attivita_F 1
c config set Attivita_N 2
c config set Protocollo 1
c config set CausaleIncasso 010
c config set Pagato False
c config set Mail "contabilita@studio-bianchi.example"
c config set User "rossi@ferramentarossi.example"
c config set Server "smtp.ferramentarossi.example"
c config set Porta 587
c config set Autenticazione True
c config set SSL True
c config set Invio False
c config set ContoIvaDefault 580001
c config set ContoRitenuta 2510001
c config set CodiceIvaRitenuta 99

cat > "$work/raccordo.csv" <<'CSV'
IVA,CONTABILE,PARTITA
22,22,580001
10,10,580002
04,04,580003
N2.2,32,580004
N4,8,580005
CSV
cat > "$work/attivita.csv" <<'CSV'
Codice,Attivita,Contabile
NEG,1,580001
OFF,2,580006
CSV
cat > "$work/banche.csv" <<'CSV'
Tracciato,Causale,ContoDare,ContoAvere,ContoSpese,Contropartita,Descrizione
CREDEM CSV,BONIFICO A VOSTRO FAVORE,,1410001,,1830001,Incasso cliente
CREDEM CSV,COMMISSIONI,6510001,,,1830001,Commissioni bancarie
CREDEM CSV,PAGAMENTO UTENZE,6120001,,,1830001,Utenze
UNICREDIT XLS,BONIFICO,,1410001,,1830002,Incasso cliente
CSV
cat > "$work/alias.csv" <<'CSV'
Nome,Tipo,Percorso,Utente
Velt,folder,/srv/gestionale/dati,
AdHoc,odbc,DRIVER=FreeTDS;SERVER=192.0.2.10;PORT=1433;DATABASE=AHR,sa
CSV
c table import Raccordo "$work/raccordo.csv"
c table import Attivita "$work/attivita.csv"
c table import Banche "$work/banche.csv"
c table import Alias "$work/alias.csv"

# A real conversion from the command line: two electronic invoices of the samples, one of
# them signed, the other inside a ZIP archive as they often arrive.
cp "$root/tests/einvoice/data/IT02182030391_31.Base64.CRLF.xml.p7m" "$invoices/"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED).write(sys.argv[2], "IT02182030391_32.xml")' \
  "$invoices/fatture-giugno.zip" "$root/tests/einvoice/data/IT02182030391_32.xml"
c run "FATTURE SDI" --file "$invoices" >&2
# The top of the first page, where the summary is; the rest of the page is blank.
pdftoppm -png -r 100 -f 1 -l 1 -x 0 -y 0 -W 827 -H 330 -singlefile "$out/FT.PDF" "$img/ft-pdf"
echo "$img/ft-pdf.png"

# The window, on a fixed day so the default period is the same every time.
c config set Modello "MAESTRO PRO"
xvfb-run -a -s "-screen 0 1024x768x24" \
  "$shoot" --data "$data" --out "$img" --today 2025-04-15 --invoices "$invoices"
