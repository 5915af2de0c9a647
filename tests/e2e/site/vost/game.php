<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Velstrand stand-in: game</title>
<style>
  html, body { margin: 0; height: 100%; }
  body { background: #203b2c; color: #e8edf2; font: 15px/1.4 sans-serif;
         display: flex; align-items: center; justify-content: center; }
</style>
<script src="/report.js"></script>
<script src="/steps.js"></script>
</head>
<body>
<p id="game">Stand-in game page</p>
<script>
  report({ page: "game", event: "loaded", href: location.href });
  reportContextMenuOnLoad("game");
  followSteps({
    reload: () => location.reload(),
    // What alert() opens, with the answer reported back.
    alert: () => window.__VEMMEL__.dialog.message("Stand-in alert").then(
      (ok) => report({ page: "game", event: "alert answered", ok: ok })),
  });
</script>
</body>
</html>
