// Script objects announce themselves; files, file streams and zip archives
// carry text from one to the next.
function Greeter::onAdd(%this, %id)
{
   echo("onAdd " @ %this.getClassName() @ " " @ %this.tag @ " " @ (%this == %id));
}
function Greeter::onRemove(%this, %id)
{
   echo("onRemove " @ %this.describe());
}
function Crowd::onAdd(%this, %id)
{
   echo("onAdd crowd " @ %this.getCount());
}
function Crowd::onRemove(%this, %id)
{
   echo("onRemove crowd with " @ %this.getCount() @ " member " @ %this.getObject(0).describe());
}
function Greeter::describe(%this)
{
   return %this.getClassName() @ " " @ %this.tag;
}

$obj = new ScriptObject() { class = Greeter; tag = "first"; };
$group = new ScriptGroup() {
   class = Crowd;
   new ScriptObject() { class = Greeter; tag = "member"; };
};

$file = new FileObject();
echo("openForWrite " @ $file.openForWrite("golden:/notes.txt"));
$file.writeLine("alpha");
$file.writeLine("");
$file.writeLine("beta");
$file.close();

$source = new FileStreamObject();
$target = new FileStreamObject();
echo("open " @ $source.open("golden:/notes.txt", "Read") @ " " @ $target.open("golden:/copy.txt", "WRITE"));
echo("copyFrom " @ $target.copyFrom($source) @ " " @ $source.isEOS());
echo("bad mode " @ $target.open("golden:/copy.txt", "append"));
$target.writeLine("tail");
$source.delete();
$target.delete();

echo("openForRead " @ $file.openForRead("golden:/copy.txt"));
echo("peek " @ $file.peekLine());
while (!$file.isEOF())
   echo("line [" @ $file.readLine() @ "]");
$file.delete();

$zip = new ZipObject();
echo("openArchive " @ $zip.openArchive("golden:/bundle.zip", "Write"));
echo("addFile " @ $zip.addFile("golden:/notes.txt", "docs/notes.txt"));
$member = $zip.openFileForWrite("docs/extra.txt");
$member.writeLine("gamma");
$zip.closeFile($member);
$zip.closeArchive();
echo("reopen " @ $zip.openArchive("golden:/bundle.zip"));
for ($i = 0; $i < $zip.getFileEntryCount(); $i++)
   echo("entry " @ $zip.getFileEntry($i));
echo("out of range [" @ $zip.getFileEntry(-1) @ "][" @ $zip.getFileEntry($i) @ "]");
$read = $zip.openFileForRead("docs/extra.txt");
echo("member " @ $read.readLine());
$zip.closeFile($read);
echo("reused " @ ($zip.openFileForRead("docs/notes.txt") == $read));
$zip.delete();

new StreamObject();

$obj.delete();
$group.delete();
