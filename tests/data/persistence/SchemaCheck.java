// Validates an XML file against an XML Schema with the Java platform's own
// validator, which compiles a schema of hundreds of types with large choices
// in a second or two: "java SchemaCheck.java <schema.xsd> <file.xml>" prints
// each problem with its line and exits 1 when there is one.
import java.io.File;
import javax.xml.XMLConstants;
import javax.xml.transform.stream.StreamSource;
import javax.xml.validation.SchemaFactory;
import javax.xml.validation.Validator;
import org.xml.sax.ErrorHandler;
import org.xml.sax.SAXParseException;

public class SchemaCheck
{
    public static void main(String[] args) throws Exception
    {
        if (args.length != 2)
        {
            System.err.println("usage: java SchemaCheck.java <schema.xsd> <file.xml>");
            System.exit(2);
        }
        final int[] problems = {0};
        ErrorHandler report = new ErrorHandler()
        {
            private void print(SAXParseException e)
            {
                System.err.println(e.getSystemId() + ":" + e.getLineNumber() + ": " + e.getMessage());
                ++problems[0];
            }
            public void warning(SAXParseException e) { print(e); }
            public void error(SAXParseException e) { print(e); }
            public void fatalError(SAXParseException e) { print(e); }
        };
        try
        {
            SchemaFactory factory = SchemaFactory.newInstance(XMLConstants.W3C_XML_SCHEMA_NS_URI);
            factory.setErrorHandler(report);
            Validator validator = factory.newSchema(new File(args[0])).newValidator();
            validator.setErrorHandler(report);
            validator.validate(new StreamSource(new File(args[1])));
        }
        catch (SAXParseException e)
        {
            // Already reported through the handler.
        }
        System.exit(problems[0] == 0 ? 0 : 1);
    }
}
