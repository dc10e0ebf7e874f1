// A small script that main.cs runs with exec().

function greeting(%name)
{
   return "Welcome to Vorlith," SPC %name @ ".";
}
