// Texts here are unique to this script: interned names keep the case they
// are first seen with. A script builds a plain tree and asks for paths, selections, sorts and
// filters through the tree view's methods; wrong ids and arguments are
// refused with their messages and zero answers.
new GuiControlProfile(GuiDefaultProfile);
new GuiControlProfile(GuiTooltipProfile);
// Inside a scroll control, as selecting scrolls the item into view.
new GuiScrollCtrl(TvScroll) {
   new GuiTreeViewCtrl(TvTree);
};

function describeChildren(%tree, %parent)
{
   %line = "";
   for (%id = %tree.getChild(%parent); %id != 0; %id = %tree.getNextSibling(%id))
      %line = %line @ " " @ %tree.getItemText(%id);
   echo("children of " @ %parent @ ":" @ %line);
}

function describeRoots(%tree)
{
   %line = "";
   for (%id = %tree.getFirstRootItem(); %id != 0; %id = %tree.getNextSibling(%id))
      %line = %line @ " " @ %tree.getItemText(%id);
   echo("roots:" @ %line);
}

echo("-- paths");
%a = TvTree.insertItem(0, "A", "valueA");
%b = TvTree.insertItem(%a, "B");
%c = TvTree.insertItem(%b, "C");
echo("ids " @ %a @ " " @ %b @ " " @ %c @ " count " @ TvTree.getItemCount());
echo("no delimiter [" @ TvTree.getTextToRoot(%c) @ "]");
echo("slash [" @ TvTree.getTextToRoot(%c, "/") @ "]");
echo("top [" @ TvTree.getTextToRoot(%a, "/") @ "]");
echo("bad start [" @ TvTree.getTextToRoot(77, "/") @ "]");
echo("parent of c " @ TvTree.getParentItem(%c) @ ", value of a " @ TvTree.getItemValue(%a));

echo("-- bad ids");
echo("insert under 999: " @ TvTree.insertItem(999, "x"));
echo("insert under -1: " @ TvTree.insertItem(-1, "x"));
echo("child of 50: " @ TvTree.getChild(50));
echo("text of 50 [" @ TvTree.getItemText(50) @ "]");
echo("edit 50: " @ TvTree.editItem(50, "t", "v"));
echo("mark 50: " @ TvTree.markItem(50));
echo("expand 50: " @ TvTree.expandItem(50));
echo("remove 50: " @ TvTree.removeItem(50));
echo("parent test 50: " @ TvTree.isParentItem(50));
echo("find child under 50: " @ TvTree.findChildItemByName(50, "B"));
echo("tooltip 50: " @ TvTree.setItemTooltip(50, "tip"));
TvTree.setItemImages(50, 1, 2);
TvTree.moveItemUp(50);
TvTree.moveItemDown(%a);
TvTree.sort(50);
echo("object of missing: " @ TvTree.insertObject(0, "TvNoSuchObject"));
echo("wrong count: " @ TvTree.getChild());

echo("-- finding");
echo("by name B " @ TvTree.findItemByName("B") @ ", b " @ TvTree.findItemByName("b"));
echo("child by name b " @ TvTree.findChildItemByName(%a, "b") @ ", top a " @ TvTree.findChildItemByName(0, "a"));
echo("by value " @ TvTree.findItemByValue("valueA"));

echo("-- selection");
TvTree.clear();
for (%i = 1; %i <= 10; %i++)
   TvTree.insertItem(0, "tvRow" @ %i);
TvTree.selectItem(5);
TvTree.selectItem(9);
echo("selected [" @ TvTree.getSelectedItemList() @ "] count " @ TvTree.getSelectedItemsCount());
echo("first " @ TvTree.getSelectedItem() @ ", past the end " @ TvTree.getSelectedItem(5));
echo("object of a plain item " @ TvTree.getSelectedObject(0));
echo("9 selected " @ TvTree.isItemSelected(9) @ ", 4 selected " @ TvTree.isItemSelected(4));
TvTree.removeSelection(9);
echo("after removing 9 [" @ TvTree.getSelectedItemList() @ "]");
echo("select missing " @ TvTree.selectItem(12345) @ ", unselect missing " @ TvTree.selectItem(12345, false));
TvTree.clearSelection();
echo("cleared [" @ TvTree.getSelectedItemList() @ "]");

echo("-- sorting");
TvTree.clear();
TvTree.insertItem(0, "tvEntry10");
TvTree.insertItem(0, "tvEntry2");
TvTree.insertItem(0, "TvEntry3");
TvTree.sort();
describeRoots(TvTree);
TvTree.sort(0, false, false, false);
describeRoots(TvTree);
%p = TvTree.insertItem(0, "parent");
TvTree.insertItem(%p, "z9");
TvTree.insertItem(%p, "z007");
TvTree.insertItem(%p, "z07");
TvTree.sort(0, true, true, false);
describeRoots(TvTree);
describeChildren(TvTree, %p);

echo("-- filter");
// The control is one row high per listed row.
TvTree.clear();
TvTree.itemHeight = 10;
TvTree.insertItem(0, "xxABxx");
TvTree.insertItem(0, "a b");
TvTree.buildVisibleTree();
echo("rows " @ getWord(TvTree.extent, 1) / 10);
TvTree.setFilterText("ab");
TvTree.buildVisibleTree();
echo("filter [" @ TvTree.getFilterText() @ "] rows " @ getWord(TvTree.extent, 1) / 10);
TvTree.clearFilterText();
TvTree.buildVisibleTree();
echo("cleared [" @ TvTree.getFilterText() @ "] rows " @ getWord(TvTree.extent, 1) / 10);

echo("-- long lists");
TvTree.clear();
for (%i = 0; %i < 300; %i++)
   TvTree.addSelection(TvTree.insertItem(0, "n" @ %i));
%list = TvTree.getSelectedItemList();
echo("list length " @ strlen(%list) @ " ends [" @ getSubStr(%list, strlen(%list) - 8, 8) @ "]");

echo("-- long texts");
TvTree.clear();
%long = "";
for (%i = 0; %i < 130; %i++)
   %long = %long @ "é";
%top = TvTree.insertItem(0, %long);
%mid = TvTree.insertItem(%top, "mid");
%path = TvTree.getTextToRoot(%mid, "|");
echo("path length " @ strlen(%path) @ " ends [" @ getSubStr(%path, strlen(%path) - 6, 6) @ "]");
%huge = "";
for (%i = 0; %i < 700; %i++)
   %huge = %huge @ "é";
%leaf = TvTree.insertItem(%mid, %huge);
%path = TvTree.getTextToRoot(%leaf, "|");
echo("long path length " @ strlen(%path));

echo("-- icons");
%icons = "";
for (%i = 0; %i < 40; %i++)
   %icons = %icons @ "^testData/no/such/icon" @ %i @ ":";
echo("icon table " @ TvTree.buildIconTable(%icons));

echo("-- objects");
TvTree.clearSelection();
TvTree.clear();
new SimGroup(TvGroup) {
   new ScriptObject(TvFirst);
   new ScriptObject() { internalName = "door"; };
};
TvTree.open(TvGroup);
%top = TvTree.getFirstRootItem();
echo("top value is the group " @ (TvTree.getItemValue(%top) == TvGroup.getId()));
TvTree.expandItem(%top);
TvTree.buildVisibleTree();
echo("children " @ TvTree.getItemCount() @ ", parent " @ TvTree.isParentItem(%top));
echo("item of TvFirst " @ (TvTree.findItemByObjectId(TvFirst.getId()) > 0));
echo("text of an object item [" @ TvTree.getItemText(%top) @ "]");
echo("edit an object item " @ TvTree.editItem(%top, "x", "y"));
TvTree.setItemImages(%top, 1, 2);
echo("path of an object item [" @ TvTree.getTextToRoot(%top, "/") @ "]");
TvTree.selectItem(TvFirst.getId());
echo("selected object " @ (TvTree.getSelectedObject() == TvFirst.getId()));
%objects = TvTree.getSelectedObjectList();
echo("object list " @ (%objects $= (TvFirst.getId() @ " ")));
%inserted = TvTree.insertObject(0, TvFirst);
echo("inserted object goes first " @ (TvTree.getFirstRootItem() == %inserted));
TvScroll.delete();
TvGroup.delete();
