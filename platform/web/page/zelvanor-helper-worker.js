// A helper program of the installation (the level checker the editor asks
// for a verdict), run away from the page so that the editor goes on drawing
// while it plays. The page sends the program's name, its arguments and where
// the site keeps its files; the worker answers with everything it printed.
'use strict';
self.onmessage = function (event) {
  var asked = event.data;
  var located = function (name) { return asked.files[name] || name; };
  var output = '';
  var answer = function (code) { self.postMessage({ output: output, code: code }); };
  try {
    importScripts(located(asked.program + '.js'));
  } catch (e) {
    answer(-1);
    return;
  }
  self.ZelvanorLevels({
    noInitialRun: true,
    locateFile: located,
    print: function (text) { output += text + '\n'; },
    printErr: function (text) { console.warn(text); },
  }).then(function (program) {
    var code = 1;
    try {
      code = program.callMain(asked.arguments);
    } catch (e) {
      console.warn('zelvanor: ' + asked.program + ' failed (' + e + ')');
    }
    answer(code);
  }, function () { answer(-1); });
};
