// The engine interface's documentation dump and XML description, written
// beside the script; the status tells which step failed.
$status = 0;
if (!dumpEngineDocs("engineDocs.txt"))
   $status = 2;
$apiDocument = exportEngineAPIToXML();
if (!isObject($apiDocument))
   $status = 3;
else
{
   $apiDocument.saveFile("engineApi.xml");
   $apiDocument.delete();
}
echo("interface dumps done " @ $status);
quitWithStatus($status);
