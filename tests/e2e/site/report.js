// Lets a stand-in page tell the test what it saw: report({event: "loaded"}).
// The test reads the reports from the stand-in site.
window.report = function (data) {
  return fetch("/report", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(data),
  }).catch(function () {
    // Fall back to a beacon when fetch is refused (e.g. during unload).
    new Image().src = "/report?" + new URLSearchParams(data).toString();
  });
};
