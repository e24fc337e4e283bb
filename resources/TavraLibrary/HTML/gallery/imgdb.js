// The pictures of the gallery, filled in when the site is made.
<def:imgdb>
