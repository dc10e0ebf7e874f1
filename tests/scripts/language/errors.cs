// Failures print their message and leave an empty result; the script goes on.
echo("[", nosuch(1), "]");
echo("[", MissingSpace::absentGoldenFunction(), "]");
echo("[", 4242.method(), "]");
echo("[", activatePackage(), "]");
function onlyOne(%a) { return %a; }
echo("[", onlyOne(), "]");
echo("after");
