<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Velstrand stand-in: log in</title>
<style>
  html, body { margin: 0; height: 100%; }
  body {
    background: #dfe6ee; color: #1d2a3a;
    font: 15px/1.4 sans-serif;
    display: flex; align-items: center; justify-content: center;
  }
  /* The client's window has the dark theme, so this is what it shows. */
  @media (prefers-color-scheme: dark) {
    body { background: #1d2a3a; color: #e8edf2; }
  }
  main {
    width: 300px; padding: 24px 28px; border-radius: 8px;
    background: #2b3d52; box-shadow: 0 4px 18px rgba(0, 0, 0, 0.4);
  }
  h1 { margin: 0 0 2px; font-size: 24px; color: #f2c14e; }
  p.note { margin: 0 0 16px; font-size: 12px; color: #9fb3c8; }
  label { display: block; margin: 10px 0 4px; font-size: 13px; }
  input { box-sizing: border-box; width: 100%; padding: 6px 8px; border: 1px solid #48607a;
          border-radius: 4px; background: #16212e; color: inherit; }
  button { margin-top: 16px; width: 100%; padding: 8px; border: 0; border-radius: 4px;
           background: #f2c14e; color: #1d2a3a; font-weight: bold; }
</style>
<script src="/report.js"></script>
</head>
<body>
<main>
  <h1 id="heading">Velstrand</h1>
  <p class="note">Stand-in game site for tests and the demo</p>
  <form id="login" method="post" action="/vost/client/login.php">
    <label for="user">Account</label>
    <input id="user" name="user" autocomplete="off" value="demo">
    <label for="password">Password</label>
    <input id="password" name="password" type="password" value="demo">
    <button id="enter" type="submit">Log in</button>
  </form>
</main>
<script src="/steps.js"></script>
<script>
  report({ page: "login", event: "loaded", href: location.href,
           width: window.innerWidth, height: window.innerHeight,
           dark: matchMedia("(prefers-color-scheme: dark)").matches });
  reportContextMenuOnLoad("login");
  followSteps({ login: () => document.forms.login.submit() });
</script>
</body>
</html>
