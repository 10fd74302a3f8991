// The page at /: static HTML whose script reads /packs and each pack's
// table, putting every name in as text (never as markup).
#include "hall/page.h"

#include "hall/json.h"

namespace {

// Ends inside an open script element, so that HallPage can put the playerPage constant ahead of
// PageScript. The server's content policy admits the style and the script by a hash of the text
// after the first plain style and script tags. Attributes on these tags, a second block or a style
// attribute on an element would therefore be refused by the browser.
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
h3 { color: #c0c0d8; }
a { color: #80c0ff; }
</style>
</head>
<body>
<h1>Zelvanor : le tableau d'honneur</h1>
<p>Chaque partie de ces tableaux a été rejouée par le serveur, qui n'a gardé que le score
qu'il a calculé lui-même, une seule fois pour chaque partie : sous le nom de qui l'a envoyée
le premier. Le tableau principal ne garde que les parties commencées au niveau 1 sans aucun code ;
les autres sont à part, avec ce qu'elles ont utilisé. Pour envoyer une partie :
<code>zelvanor-hall send PARTIE.zrec --to ADRESSE</code>.</p>
<div id="tables">Chargement…</div>
<script>
)";

// The server's addresses begin with a slash; slice(1) makes them relative to the page, so the page
// also works below a path prefix. A recording's link is made absolute, because the player's page
// opens it from its own address. Each table is awaited before the next is asked for, which keeps
// them in order. Column names and cells must change together: the two extra columns stand between
// the sound and the date. A closing parenthesis followed by a double quote would end this raw
// string early.
const char* const PageScript = R"(
const where = document.getElementById('tables');
function cell(row, text, numeric) {
  const td = document.createElement('td');
  td.textContent = text;
  if (numeric) td.className = 'n';
  row.appendChild(td);
  return td;
}
function add(tag, text) {
  const element = document.createElement(tag);
  element.textContent = text;
  where.appendChild(element);
  return element;
}
async function json(address) {
  return (await fetch(address.slice(1))).json();
}
// One table of scores; the games played apart also say what they used.
function scoreTable(scores, apart) {
  if (scores.length === 0) {
    add('p', 'Aucune partie pour l’instant.');
    return;
  }
  const table = document.createElement('table');
  const head = table.insertRow();
  const names = ['Place', 'Nom', 'Score', 'Niveau', 'Vitesse', 'Effet', 'Sensibilité', 'Son'];
  if (apart) names.push('Codes', 'Départ');
  names.push('Date', 'Partie');
  for (const name of names)
    head.appendChild(Object.assign(document.createElement('th'), {textContent: name}));
  for (const s of scores) {
    const row = table.insertRow();
    cell(row, s.place, true);
    cell(row, s.name);
    cell(row, s.score, true);
    cell(row, s.level, true);
    cell(row, s.speed, true);
    cell(row, s.effect, true);
    cell(row, s.sensitivity, true);
    cell(row, s.sound ? 'oui' : 'non');
    if (apart) {
      cell(row, s.codes.join(' ') + (s.takenOver ? ' (reprise d’une autre partie)' : ''));
      cell(row, 'niveau ' + s.start);
    }
    cell(row, s.date.replace('T', ' ').replace('Z', ''));
    const link = document.createElement('a');
    link.href = playerPage + '?replay=' + encodeURIComponent(new URL(s.game.slice(1), location.href));
    link.textContent = 'regarder';
    const download = document.createElement('a');
    download.href = s.game.slice(1);
    download.textContent = 'télécharger';
    const td = cell(row, '');
    td.append(link, ' · ', download);
  }
  where.appendChild(table);
}
async function show() {
  const packs = (await json('/packs')).packs;
  where.textContent = '';
  for (const pack of packs) {
    add('h2', 'Jeu de niveaux « ' + pack.name + ' » (' + pack.id + ')');
    const main = await json(pack.scores);
    // The ball's speed changes the game more than anything: one table for
    // each speed played, the most played first.
    if (main.speeds.length <= 1) {
      scoreTable(main.scores, false);
    } else {
      for (const speed of main.speeds) {
        add('h3', 'Vitesse ' + speed.speed);
        scoreTable((await json(pack.scores + '?speed=' + encodeURIComponent(speed.speed))).scores, false);
      }
    }
    add('h3', 'Parties jouées avec les codes de la pause, un mot de passe ou reprises d’une autre');
    scoreTable((await json(pack.codes)).scores, true);
  }
}
show().catch(() => { where.textContent = 'Le tableau ne répond pas ; réessayez plus tard.'; });
</script>
</body>
</html>
)";

}  // namespace

// The result depends on `playerPage` alone, so Hall's constructor builds it once and hashes the
// finished text for its policy.
std::string HallPage(const std::string& playerPage) {
    // The JSON text escapes <, > and &, so no address can end the script.
    // The pages' directory, or the game's page itself.
    std::string game = playerPage;
    // The length is tested first because compare throws when its start lies past the end.
    // "play.html" stays as it is, "play" and "play/" both become "play/game.html", and an empty
    // text becomes "/game.html".
    if (game.size() < 5 || game.compare(game.size() - 5, 5, ".html") != 0)
        game += std::string(game.empty() || game.back() != '/' ? "/" : "") + "game.html";
    // JsonText brings its own quotes, so none are written around the address here.
    return std::string(PageHead) + "const playerPage = " + JsonText(game) + ";" + PageScript;
}
