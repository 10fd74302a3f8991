// Every text of the pages, in French (the game's language) and in English
// for a browser that asks for it. Elements name theirs with data-text (their
// HTML) or data-title (the document's title); the page's script fills in the
// rest with ZelvanorTexts.say(name, {values}).
'use strict';

var ZelvanorTexts = (function () {
  var table = {
    fr: {
      gameTitle: 'Zelvanor',
      editorTitle: 'Zelvanor — éditeur de niveaux',
      fullscreen: 'Plein écran',
      restart: 'Recommencer',
      loading: 'Chargement…',
      downloading: 'Téléchargement des données… {percent} %',
      starting: 'Démarrage…',
      loadFailed: 'Les fichiers de Zelvanor n’ont pas pu être chargés ({detail}) : rechargez la page.',
      gameHelp: 'Cliquez sur l’image pour jouer : le jeu prend la souris. <kbd>Échap</kbd> est ' +
        'transmis au jeu et libère aussi la souris ; un clic sur l’image la lui rend (ce clic ne ' +
        'compte pas dans le jeu). Chiffres : <kbd>Maj</kbd> et la rangée du haut d’un clavier ' +
        'AZERTY, ou le pavé numérique.',
      editorHelp: 'Cliquez sur l’image pour prendre la souris. Le bouton gauche peint, un clic ' +
        'droit enregistre le niveau ; <kbd>Échap</kbd> quitte (après confirmation si vous avez ' +
        'peint) et libère la souris.',
      gameTouchHelp: 'Au doigt : touchez l’image pour écrire ou servir, glissez n’importe où pour ' +
        'déplacer la raquette, touchez à deux doigts pour la pause.',
      editorTouchHelp: 'Au doigt : touchez la barre pour choisir une brique, glissez pour peindre, ' +
        'touchez à deux doigts pour enregistrer.',
      typingField: 'Ce que vous tapez pour le jeu',
      gameOver: 'La partie est finie : <em>Recommencer</em> en lance une autre.',
      editorOver: 'L’éditeur est fermé : <em>Recommencer</em> le rouvre.',
      leaveAsk: 'Quitter l’éditeur ? Le niveau peint n’est pas enregistré et sera perdu.',
      leaveYes: 'Quitter sans enregistrer',
      leaveNo: 'Continuer à peindre',
      dropAsk: 'Une partie est en cours. Regarder la partie déposée à la place ? La partie en cours ' +
        'sera arrêtée et gardée (à télécharger), sans score.',
      dropYes: 'Regarder la partie déposée',
      dropNo: 'Continuer à jouer',
      mouseFree: 'Cliquez sur l’image pour rendre la souris au jeu.',
      saved: 'Niveau {number} enregistré sous {file}, code du niveau {code}.',
      savedNoCode: 'Niveau {number} enregistré sous {file} (pas de code : les codes vont ' +
        'jusqu’au niveau 999).',
      zeroTime: 'Attention : le niveau {number} a un temps de {seconds} secondes : il est perdu ' +
        'dès le service (TIME UP !), et toute partie qui l’atteint s’y termine.',
      editorLeft: 'L’éditeur est fermé sans enregistrer de niveau.',
      dropOnGame: 'Les niveaux et les parties se déposent sur la page du jeu : l’éditeur n’en prend pas.',
      endedWithCode: '{program} s’est arrêté avec le code {code}.',
      indexTitle: 'Zelvanor',
      index:
        '<h1>Zelvanor</h1>' +
        '<p><a href="game.html"><b>Jouer</b></a> — une partie<br>' +
        '<a href="editor.html"><b>Éditeur</b></a> — faire un niveau</p>' +
        '<h2>Jouer</h2><ul>' +
        '<li><b>Cliquez sur l’image</b> et le jeu prend la souris (le verrouillage du pointeur du ' +
        'navigateur) : la raquette suit la main aussi loin qu’elle aille. Le son démarre avec ce ' +
        'premier clic. Un navigateur qui ne verrouille pas le pointeur laisse la raquette suivre ' +
        'le pointeur sur l’image.</li>' +
        '<li>Au départ le jeu demande votre nom, un code de niveau, la vitesse, l’effet de la ' +
        'raquette, la sensibilité de la souris et le son (répondez <kbd>O</kbd> pour oui). ' +
        '<kbd>Entrée</kbd> garde la valeur entre parenthèses.</li>' +
        '<li>Un clic gauche sert la balle ; un clic droit pendant le jeu ouvre la pause.</li>' +
        '<li><b><kbd>Échap</kbd> va au jeu</b> (pendant une partie, il la termine et montre le ' +
        'tableau des scores) et, parce que les navigateurs l’exigent, <b>il libère aussi la ' +
        'souris</b>. Cliquez de nouveau sur l’image pour rendre la souris au jeu : ce clic-là ne ' +
        'va pas au jeu. En plein écran, la page demande au navigateur de laisser <kbd>Échap</kbd> ' +
        'au jeu sans libérer la souris ; là, <em>maintenez</em> <kbd>Échap</kbd> pour sortir.</li>' +
        '<li><kbd>Alt</kbd>+<kbd>Entrée</kbd> ou le bouton <em>Plein écran</em> bascule le plein ' +
        'écran. Les touches du navigateur (<kbd>F11</kbd>, le zoom, <kbd>Alt</kbd>+<kbd>←</kbd>, ' +
        'la recherche) restent les siennes. <code>game.html?aspect=off</code> montre des pixels ' +
        'carrés au lieu de l’écran 4:3 ; <code>?rate=35</code> change le nombre d’images par ' +
        'seconde.</li></ul>' +
        '<h2>L’éditeur</h2>' +
        '<p>Donnez au niveau son nom, son temps et la fréquence des capsules, puis peignez les ' +
        'briques avec le bouton gauche (la barre du haut choisit la brique ; ses flèches la font ' +
        'défiler). Un clic droit enregistre le niveau sous le premier numéro libre et montre son ' +
        'code : tapez ce code au <em>PASSWORD ?</em> du jeu pour le jouer. <kbd>F1</kbd> montre ' +
        'l’aide de l’éditeur.</p>' +
        '<h2>Vos scores et vos niveaux</h2>' +
        '<p>Le tableau des scores (<code>zelvanor.top</code>) et les niveaux que vous faites sont ' +
        'gardés dans le stockage de ce navigateur pour ce site, écrits avant que le jeu ne ' +
        'reprenne après chaque enregistrement : fermer l’onglet aussitôt après ne perd rien. ' +
        'Effacer les données du site dans le navigateur les supprime.</p>',
      savesTitle: 'Vos fichiers dans un seul',
      savesHelp: 'Les scores, les niveaux que vous avez faits et la dernière partie, écrits dans un ' +
        'fichier que vous gardez ou que vous ouvrez dans un autre navigateur.',
      exportSaves: 'Exporter mes fichiers',
      importSaves: 'Importer des fichiers',
      exported: '{count} fichiers exportés dans zelvanor-fichiers.json.',
      exportFailed: 'Les fichiers n’ont pas pu être lus dans ce navigateur.',
      imported: '{count} fichiers importés : ils servent à la prochaine partie.',
      importRefused: 'Ce fichier n’est pas un export de Zelvanor : rien n’a été changé.',
      // The game page's sharing: levels and games offered to it, the last game, the hall of fame.
      dropHint: 'Déposez ici un niveau ou une partie enregistrée (.zrec)',
      levelAdded: 'Niveau {number} ajouté à vos niveaux : code {code}.',
      levelThere: 'Ce niveau est déjà parmi les vôtres : niveau {number}, code {code}.',
      packAdded: '{count} niveaux sont parmi les vôtres : {levels}.',
      packRefused: 'Le fichier {file} n’est pas un niveau de Zelvanor : aucun niveau n’a été ajouté, rien n’a été changé.',
      notOurs: 'Ce fichier n’est ni un niveau ni une partie enregistrée de Zelvanor : rien n’a été changé.',
      notALevel: 'Ce fichier n’est pas un niveau de Zelvanor : rien n’a été changé.',
      badLevelText: 'Ce niveau en texte ne se lit pas (ligne {line}) : rien n’a été changé.',
      emptyLevelText: 'Ce niveau en texte est vide : rien n’a été changé.',
      packHasGame: 'Une partie enregistrée ({file}) ne se dépose pas avec des niveaux : aucun niveau n’a été ajouté, rien n’a été changé.',
      damaged: 'Cette partie enregistrée est coupée ou abîmée : rien n’a été changé.',
      otherData: 'Cette partie a été jouée sur d’autres niveaux ou images que ceux d’ici ({file}) : rien n’a été changé.',
      otherProgram: 'Ce fichier enregistre une séance de l’éditeur, pas une partie : rien n’a été changé.',
      otherVersion: 'Cette partie a été enregistrée par une autre version de Zelvanor : rien n’a été changé.',
      tooLarge: 'Ce fichier est trop gros pour une partie ou un niveau : rien n’a été changé.',
      tooLong: 'Cette partie est plus longue que la plus longue partie possible : rien n’a été changé.',
      noRoom: 'Vos niveaux vont déjà jusqu’au 999 : ce niveau n’a pas été ajouté.',
      cannotWrite: 'Le niveau n’a pas pu être gardé dans ce navigateur : rien n’a été changé.',
      badAddress: 'Seule une adresse de ce site ou une adresse data: peut ouvrir un niveau ou une partie : rien n’a été changé.',
      fetchFailed: 'L’adresse {url} n’a pas pu être lue : rien n’a été changé.',
      replaying: 'Lecture d’une partie enregistrée (Échap l’arrête).',
      replayReached: 'Partie rejouée jusqu’à sa fin : score {score}, niveau {level}, vies {lives}.',
      replayStopped: 'Lecture arrêtée.',
      replayOutOfStep: 'La partie rejouée ne suit plus son enregistrement : la lecture s’arrête (la raison est ci-dessous).',
      download: 'Télécharger la dernière partie',
      downloadTitle: 'La dernière partie jouée dans ce navigateur, enregistrée ({date})',
      send: 'Envoyer au panthéon',
      sending: 'Envoi de la partie au panthéon…',
      sent: 'Le panthéon a rejoué votre partie : {score} points, niveau {level}, rang {place}.',
      sentAlready: 'Le panthéon avait déjà cette partie : {score} points, rang {place}.',
      sendRefused: 'Le panthéon refuse cette partie : {message}',
      sendFailed: 'Le panthéon ne répond pas : la partie n’a pas été envoyée.',
      sendNoKey: 'Ce navigateur ne sait pas signer la partie de votre clé (Ed25519) : elle n’a pas été envoyée.',
      // What a recorded game says of itself (the desktop's --info), shown while it plays back.
      infoTitle: 'La partie enregistrée',
      infoProgram: 'Programme',
      infoProgramValue: '{program} {version}, format {format}',
      infoRules: 'Règles',
      infoLevels: 'Niveaux',
      infoLevelsValue: '{count} fichiers de niveaux (empreinte {checksum})',
      infoName: 'Nom',
      infoCode: 'Code de niveau',
      infoSpeed: 'Vitesse',
      infoEffect: 'Effet de la raquette',
      infoSensitivity: 'Sensibilité',
      infoSound: 'Son',
      infoAnswers: 'Réponses du départ',
      infoAnswersNone: 'aucune : la partie n’a pas dépassé les questions du départ',
      infoNothingTyped: 'rien de tapé',
      infoConsole: 'Console',
      infoConsoleValue: '« {line} » à {seconds} s de jeu',
      infoConsoleNone: 'aucune ligne tapée',
      infoLength: 'Durée',
      infoLengthValue: '{playSeconds} s de jeu ({passes} passes), {lengthSeconds} s du début à la fin',
      infoLengthShort: '{playSeconds} s de jeu ({passes} passes)',
      infoEnd: 'Fin',
      infoEndProgram: 'le jeu s’est terminé (code {exitCode}) : score {score}, niveau {level}, vies {lives}',
      infoEndWindow: 'la fenêtre a été fermée : score {score}, niveau {level}, vies {lives}',
      infoTakenOver: 'Reprise d’une partie rejouée',
      infoTakenOverNo: 'non',
      infoTakenOverAt: 'oui, à {seconds} s de jeu',
      infoNotRecorded: 'pas enregistré (format {format})',
    },
    en: {
      gameTitle: 'Zelvanor',
      editorTitle: 'Zelvanor — level editor',
      fullscreen: 'Full screen',
      restart: 'Start again',
      loading: 'Loading…',
      downloading: 'Downloading data… {percent} %',
      starting: 'Starting…',
      loadFailed: 'Zelvanor’s files could not be loaded ({detail}): reload the page.',
      gameHelp: 'Click the picture to play: the game takes the mouse. <kbd>Esc</kbd> goes to the ' +
        'game and also frees the mouse; a click on the picture gives it back (that click stays ' +
        'with the page).',
      editorHelp: 'Click the picture to take the mouse. The left button paints, a right click ' +
        'saves the level; <kbd>Esc</kbd> quits (once you confirm, if you painted) and frees the mouse.',
      gameTouchHelp: 'With a finger: tap the picture to type or serve, drag anywhere to move the ' +
        'paddle, tap with two fingers to pause.',
      editorTouchHelp: 'With a finger: tap the bar to choose a brick, drag to paint, tap with two ' +
        'fingers to save.',
      typingField: 'What you type for the game',
      gameOver: 'The game is over: <em>Start again</em> starts another.',
      editorOver: 'The editor is closed: <em>Start again</em> opens it again.',
      leaveAsk: 'Leave the editor? The level painted is not saved and will be lost.',
      leaveYes: 'Leave without saving',
      leaveNo: 'Go on painting',
      dropAsk: 'A game is in progress. Watch the dropped game instead? The game in progress will be ' +
        'stopped and kept (to download), without a score.',
      dropYes: 'Watch the dropped game',
      dropNo: 'Go on playing',
      mouseFree: 'Click the picture to give the game the mouse back.',
      saved: 'Saved level {number} as {file}, level code {code}.',
      savedNoCode: 'Saved level {number} as {file} (no level code: codes reach level 999).',
      zeroTime: 'Warning: level {number} has a time limit of {seconds} seconds: it times out ' +
        'the moment it is served (TIME UP !), so every game that reaches it ends there.',
      editorLeft: 'The editor closed without saving a level.',
      dropOnGame: 'Levels and recorded games are dropped on the game’s page: the editor takes none.',
      endedWithCode: '{program} ended with code {code}.',
      indexTitle: 'Zelvanor',
      index:
        '<h1>Zelvanor</h1>' +
        '<p><a href="game.html"><b>Play</b></a> — a game<br>' +
        '<a href="editor.html"><b>Editor</b></a> — make a level</p>' +
        '<h2>Playing</h2><ul>' +
        '<li><b>Click the picture</b> and the game takes the mouse (the browser’s pointer lock): ' +
        'the paddle follows your hand however far it goes. Sound starts with that first click. ' +
        'In a browser without pointer lock the paddle follows the pointer over the picture.</li>' +
        '<li>At the start the game asks your name, a level code, the speed, the paddle’s effect, ' +
        'the mouse’s sensitivity and the sound (answer <kbd>O</kbd> for on). <kbd>Enter</kbd> ' +
        'keeps the value in brackets. The game speaks French.</li>' +
        '<li>A left click serves; a right click during play opens the pause console.</li>' +
        '<li><b><kbd>Esc</kbd> goes to the game</b> (during play it ends the game and shows the ' +
        'score table) and, because browsers insist on it, <b>it also frees the mouse</b>. Click ' +
        'the picture again to give the game the mouse back: that click never reaches the game. ' +
        'In full screen the page asks the browser to pass <kbd>Esc</kbd> to the game without ' +
        'freeing the mouse; there, <em>hold</em> <kbd>Esc</kbd> to leave.</li>' +
        '<li><kbd>Alt</kbd>+<kbd>Enter</kbd> or the <em>Full screen</em> button switches full ' +
        'screen. The browser’s keys (<kbd>F11</kbd>, zoom, <kbd>Alt</kbd>+<kbd>←</kbd>, find) ' +
        'stay the browser’s. <code>game.html?aspect=off</code> shows square pixels instead of ' +
        'the 4:3 screen; <code>?rate=35</code> changes the frame rate.</li></ul>' +
        '<h2>The editor</h2>' +
        '<p>Name the level, give its time and the capsules’ frequency, then paint bricks with the ' +
        'left button (the bar at the top chooses the brick; its arrows scroll). A right click ' +
        'saves the level under the next free number and shows its level code: type that code at ' +
        'the game’s <em>PASSWORD ?</em> to play it. <kbd>F1</kbd> shows the editor’s help.</p>' +
        '<h2>Your scores and levels</h2>' +
        '<p>The score table (<code>zelvanor.top</code>) and the levels you make are kept in this ' +
        'browser’s storage for this site, written before the game goes on after each save, so ' +
        'closing the tab straight after loses nothing. Clearing the site’s data in the browser ' +
        'removes them.</p>',
      savesTitle: 'Your files in one',
      savesHelp: 'The scores, the levels you made and the last game, written to one file you keep ' +
        'or open in another browser.',
      exportSaves: 'Export my files',
      importSaves: 'Import files',
      exported: '{count} files exported to zelvanor-fichiers.json.',
      exportFailed: 'The files could not be read in this browser.',
      imported: '{count} files imported: the next game uses them.',
      importRefused: 'This file is not a Zelvanor export: nothing was changed.',
      // The game page's sharing: levels and games offered to it, the last game, the hall of fame.
      dropHint: 'Drop a level or a recorded game (.zrec) here',
      levelAdded: 'Level {number} added to your levels: code {code}.',
      levelThere: 'This level is already one of yours: level {number}, code {code}.',
      packAdded: '{count} levels are among yours: {levels}.',
      packRefused: 'The file {file} is not a Zelvanor level: no level was added, nothing was changed.',
      notOurs: 'This file is neither a Zelvanor level nor a recorded game: nothing was changed.',
      notALevel: 'This file is not a Zelvanor level: nothing was changed.',
      badLevelText: 'This level text cannot be read (line {detail}): nothing was changed.',
      emptyLevelText: 'This level text is empty: nothing was changed.',
      packHasGame: 'A recorded game ({file}) is not dropped with levels: no level was added, nothing was changed.',
      damaged: 'This recorded game is cut short or damaged: nothing was changed.',
      otherData: 'This game was played on other levels or pictures than these ({file}): nothing was changed.',
      otherProgram: 'This file records an editor session, not a game: nothing was changed.',
      otherVersion: 'This game was recorded by another version of Zelvanor: nothing was changed.',
      tooLarge: 'This file is too large for a game or a level: nothing was changed.',
      tooLong: 'This game is longer than the longest possible game: nothing was changed.',
      noRoom: 'Your levels already reach 999: this level was not added.',
      cannotWrite: 'The level could not be kept in this browser: nothing was changed.',
      badAddress: 'Only an address of this site or a data: address can open a level or a game: nothing was changed.',
      fetchFailed: 'The address {url} could not be read: nothing was changed.',
      replaying: 'Playing a recorded game back (Esc stops it).',
      replayReached: 'Game played back to its end: score {score}, level {level}, lives {lives}.',
      replayStopped: 'Playback stopped.',
      replayOutOfStep: 'The game played back no longer follows its recording: playback stops (the reason is below).',
      download: 'Download the last game',
      downloadTitle: 'The last game played in this browser, recorded ({date})',
      send: 'Send to the hall of fame',
      sending: 'Sending the game to the hall of fame…',
      sent: 'The hall of fame replayed your game: {score} points, level {level}, place {place}.',
      sentAlready: 'The hall of fame had this game already: {score} points, place {place}.',
      sendRefused: 'The hall of fame refuses this game: {message}',
      sendFailed: 'The hall of fame does not answer: the game was not sent.',
      sendNoKey: 'This browser cannot sign the game with your key (Ed25519): it was not sent.',
      infoTitle: 'The recorded game',
      infoProgram: 'Program',
      infoProgramValue: '{program} {version}, format {format}',
      infoRules: 'Rules',
      infoLevels: 'Levels',
      infoLevelsValue: '{count} level files (checksum {checksum})',
      infoName: 'Name',
      infoCode: 'Level code',
      infoSpeed: 'Speed',
      infoEffect: 'Paddle effect',
      infoSensitivity: 'Sensitivity',
      infoSound: 'Sound',
      infoAnswers: 'Start answers',
      infoAnswersNone: 'none: the game never got past its prompts',
      infoNothingTyped: 'nothing typed',
      infoConsole: 'Console',
      infoConsoleValue: '“{line}” at {seconds} s of play',
      infoConsoleNone: 'no line typed',
      infoLength: 'Length',
      infoLengthValue: '{playSeconds} s of play ({passes} passes), {lengthSeconds} s from start to end',
      infoLengthShort: '{playSeconds} s of play ({passes} passes)',
      infoEnd: 'End',
      infoEndProgram: 'the game ended (exit code {exitCode}): score {score}, level {level}, lives {lives}',
      infoEndWindow: 'the window was closed: score {score}, level {level}, lives {lives}',
      infoTakenOver: 'Taken over from a replay',
      infoTakenOverNo: 'no',
      infoTakenOverAt: 'yes, at {seconds} s of play',
      infoNotRecorded: 'not recorded (format {format})',
    },
  };

  // French unless the browser prefers English to it.
  function choose() {
    var asked = navigator.languages && navigator.languages.length ? navigator.languages
      : [navigator.language || ''];
    for (var i = 0; i < asked.length; ++i) {
      var language = String(asked[i]).toLowerCase().split('-')[0];
      if (table[language]) return language;
    }
    return 'fr';
  }
  var language = choose();

  // French sets a narrow no-break space before ; : ? and !, so that none of
  // them starts a line.
  function typeset(text, french) {
    return french ? text.replace(/ ([;:?!])/g, '\u202f$1') : text;
  }

  function say(name, values) {
    var text = table[language][name];
    var french = text !== undefined ? language === 'fr' : true;
    if (text === undefined) text = table.fr[name];
    if (text === undefined) return name;
    return typeset(text, french).replace(/\{(\w+)\}/g, function (whole, key) {
      return values && values[key] !== undefined ? String(values[key]) : whole;
    });
  }

  // The lines the programs write, in the page's language; others as they are.
  var lines = [
    [/^saved level (\d+) as (\S+), level code (\S+)$/, function (m) {
      return say('saved', { number: m[1], file: m[2], code: m[3] });
    }],
    [/^saved level (\d+) as (\S+) \(no level code: codes reach level 999\)$/, function (m) {
      return say('savedNoCode', { number: m[1], file: m[2] });
    }],
    [/^zelvanor-editor: warning: level (\d+) has a time limit of (-?\d+) seconds/, function (m) {
      return say('zeroTime', { number: m[1], seconds: m[2] });
    }],
  ];
  function line(text) {
    for (var i = 0; i < lines.length; ++i) {
      var match = lines[i][0].exec(text);
      if (match) return lines[i][1](match);
    }
    return text;
  }

  function apply(root) {
    root.documentElement.lang = language;
    var title = root.documentElement.getAttribute('data-title');
    if (title) root.title = say(title);
    root.querySelectorAll('[data-text]').forEach(function (element) {
      element.innerHTML = say(element.getAttribute('data-text'));
    });
  }

  return { table: table, language: language, say: say, line: line, apply: apply };
})();
