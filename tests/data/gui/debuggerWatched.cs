// watched
$var = 1;
echo($var);
