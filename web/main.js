// A page opened without the shell has no bridge; the form then reports the
// failed call on the console instead of breaking the page at load.
const invoke = window.__VEMMEL__?.core?.invoke;

let greetInputEl;
let greetMsgEl;

async function greet() {
  greetMsgEl.textContent = await invoke("greet", { name: greetInputEl.value });
}

window.addEventListener("DOMContentLoaded", () => {
  greetInputEl = document.querySelector("#greet-input");
  greetMsgEl = document.querySelector("#greet-msg");
  document.querySelector("#greet-form").addEventListener("submit", (e) => {
    e.preventDefault();
    greet().catch((error) => console.error("greet failed:", error));
  });
});
