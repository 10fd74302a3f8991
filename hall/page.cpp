// The page at /: static HTML whose script reads /packs and each pack's
// table, putting every name in as text (never as markup).
#include "hall/page.h"

#include "hall/json.h"

namespace {

// Builds the hall's page from three pieces: a head that ends inside an open script element, one
// generated line that sets playerPage, and the rest of the script with the closing tags. The
// server puts no score into the HTML; the browser fetches the packs and their tables as JSON when
// the page loads. The pieces work only in this order, since the last one closes the script that
// the first opens.
const char* const PageHead = R"(<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Zelvanor : le tableau d'honneur</title>
<style>
body { font-family: sans-serif; background: #101018; color: #e8e8f0; margin: 2em auto; max-width: 48em; }
h1 { color: #ffd040; }
table { border-collapse: collapse; width: 100%; margin-bottom: 2em; }
th, td { padding: 0.2em 0.6em; text-align: left; border-bottom: 1px solid #303048; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
a { color: #80c0ff; }
</style>
</head>
<body>
<h1>Zelvanor : le tableau d'honneur</h1>
<p>Chaque partie de ces tableaux a été rejouée par le serveur, qui n'a gardé que le score
qu'il a calculé lui-même. Pour envoyer une partie : <code>zelvanor-hall send PARTIE.zrec --to ADRESSE</code>.</p>
<div id="tables">Chargement…</div>
<script>
)";

// Tables are fetched one pack after another, in the order of the packs answer. slice(1) drops the
// leading slash, so "/games/x" becomes "games/x", relative to the page, and the hall can also
// stand below a path prefix. The replay link needs a full address, encoded to survive as a query
// value. An answer without the expected list throws and ends in the catch, which replaces whatever
// tables are already shown.
const char* const PageScript = R"(
const where = document.getElementById('tables');
function cell(row, text, numeric) {
  const td = document.createElement('td');
  td.textContent = text;
  if (numeric) td.className = 'n';
  row.appendChild(td);
  return td;
}
async function show() {
  const packs = (await (await fetch('packs')).json()).packs;
  where.textContent = '';
  for (const pack of packs) {
    const title = document.createElement('h2');
    title.textContent = 'Jeu de niveaux « ' + pack.name + ' » (' + pack.id + ')';
    where.appendChild(title);
    const scores = (await (await fetch(pack.scores.slice(1))).json()).scores;
    if (scores.length === 0) {
      const none = document.createElement('p');
      none.textContent = 'Aucune partie pour l’instant.';
      where.appendChild(none);
      continue;
    }
    const table = document.createElement('table');
    const head = table.insertRow();
    for (const name of ['Place', 'Nom', 'Score', 'Niveau', 'Date', 'Partie'])
      head.appendChild(Object.assign(document.createElement('th'), {textContent: name}));
    for (const s of scores) {
      const row = table.insertRow();
      cell(row, s.place, true);
      cell(row, s.name);
      cell(row, s.score, true);
      cell(row, s.level, true);
      cell(row, s.date.replace('T', ' ').replace('Z', ''));
      const link = document.createElement('a');
      link.href = playerPage + '?replay=' + encodeURIComponent(new URL(s.game.slice(1), location.href));
      link.textContent = 'rejouer';
      const download = document.createElement('a');
      download.href = s.game.slice(1);
      download.textContent = 'télécharger';
      const td = cell(row, '');
      td.append(link, ' · ', download);
    }
    where.appendChild(table);
  }
}
show().catch(() => { where.textContent = 'Le tableau ne répond pas ; réessayez plus tard.'; });
</script>
</body>
</html>
)";

}  // namespace

// JsonText's result, quotes included, is also a JavaScript string literal, so it can follow the
// equals sign as it is.
std::string HallPage(const std::string& playerPage) {
    // The JSON text escapes <, > and &, so no address can end the script.
    return std::string(PageHead) + "const playerPage = " + JsonText(playerPage) + ";" + PageScript;
}
