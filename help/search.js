// Search through the help pages: every word typed must occur in a page (case ignored); pages
// whose title holds a word come first. The index is written by the build (search-index.js).
function helpSearch(query) {
  const words = query.toLowerCase().split(/\s+/).filter(w => w.length > 0);
  if (words.length === 0)
    return [];
  const found = [];
  for (const entry of helpIndex) {
    const text = entry.text.toLowerCase();
    const title = entry.title.toLowerCase();
    if (!words.every(w => text.includes(w) || title.includes(w)))
      continue;
    const score = words.filter(w => title.includes(w)).length * 100
                + words.reduce((n, w) => n + text.split(w).length - 1, 0);
    const at = text.indexOf(words[0]);
    const start = Math.max(0, at - 60);
    const snippet = (start > 0 ? "\u2026" : "") + entry.text.substr(start, 160) + "\u2026";
    found.push({page: entry.page, title: entry.title, snippet: snippet, score: score});
  }
  found.sort((a, b) => b.score - a.score);
  return found;
}

function showResults() {
  const query = document.getElementById("search").value;
  const list = document.getElementById("results");
  list.textContent = "";
  const found = helpSearch(query);
  for (const hit of found) {
    const item = document.createElement("li");
    const link = document.createElement("a");
    link.href = hit.page;
    link.textContent = hit.title;
    const snippet = document.createElement("div");
    snippet.className = "snippet";
    snippet.textContent = hit.snippet;
    item.appendChild(link);
    item.appendChild(snippet);
    list.appendChild(item);
  }
  document.getElementById("noresults").hidden = query.trim() === "" || found.length > 0;
}
