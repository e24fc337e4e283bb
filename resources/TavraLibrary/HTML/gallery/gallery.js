// The gallery page: the list the site's imgdb.js fills, the thumbnails, and the large picture
// shown over the page on a click. Names are set as text, never as markup.
var List = {
  entries: [],
  Add: function (name, thumb, img, caption) {
    this.entries.push({ name: String(name), thumb: String(thumb), img: String(img), caption: String(caption || "") });
  }
};

function galleryShow(entry) {
  var viewer = document.getElementById("viewer");
  var large = document.getElementById("large");
  large.src = entry.img;
  large.alt = entry.name;
  document.getElementById("large-name").textContent = entry.caption || entry.name;
  viewer.hidden = false;
}

function galleryBuild() {
  document.getElementById("title").textContent = document.title;
  var box = document.getElementById("thumbs");
  List.entries.forEach(function (entry, n) {
    var cell = document.createElement("figure");
    cell.className = "thumb";
    cell.id = "thumb-" + n;
    var picture = document.createElement("img");
    picture.alt = entry.name;
    // Marked once the browser has the thumbnail, so that a check of the page can see it.
    picture.addEventListener("load", function () { picture.setAttribute("data-loaded", "yes"); });
    picture.addEventListener("error", function () { picture.setAttribute("data-loaded", "failed"); });
    picture.src = entry.thumb;
    var name = document.createElement("figcaption");
    name.textContent = entry.caption || entry.name;
    cell.appendChild(picture);
    cell.appendChild(name);
    cell.addEventListener("click", function () { galleryShow(entry); });
    box.appendChild(cell);
  });
  var viewer = document.getElementById("viewer");
  viewer.addEventListener("click", function () { viewer.hidden = true; });
  document.addEventListener("keydown", function (e) { if (e.key === "Escape") viewer.hidden = true; });
}

document.addEventListener("DOMContentLoaded", galleryBuild);
