/* The demo's page of pages: a list of titles at the left chooses which of
 * four small pages shows at the right.  Click a title, or use the cursor
 * keys in the list; each page's controls keep their state while another
 * page is shown. */
#include "demo.h"

#include <ketrel/ketrel.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Page : demo_page {
    Page()
    {
        page.Name("listgrouppage");
        page.Vert();
        chooser.Name("chooser");

        for (const char *label : {"_Wrap lines", "Show _tabs", "Show _ends"})
            options.emplace_back(std::make_unique<checkbox>())->Text(label);
        for (auto &o : options)
            view.Add(o.get());

        name.Text("_Name");
        name.Default("Anonymous");
        mail.Text("_Mail");
        person.Add(&name);
        person.Add(&mail);

        volume.Name("volume");
        volume.Horiz();
        volume.MinValue(0);
        volume.MaxValue(100);
        volume.Value(40);
        onReport(volume, this, &Page::volumeChanged);
        volumeText.Name("volumetext");
        volumeText.Output("Drag the slider");
        sound.Add(&volume);
        sound.Add(&volumeText);

        note.AutoFormat();
        note.Text("Each title on the left shows one of these pages. The pages share one place: "
                  "the largest of them decides its size.");
        about.Add(&note);

        chooser.Add("View", view);
        chooser.Add("Person", person);
        chooser.Add("Sound", sound);
        chooser.Add("About", about);
        onReport(chooser, this, &Page::chosen);
        chooser.Weight(1000);

        status.Name("status");
        status.Output("Page \"View\" shown");
        page.Add(chooser);
        page.Add(status);
    }

    void chosen(gadget *, int)
    {
        const char *titles[] = {"View", "Person", "Sound", "About"};
        char line[64];
        snprintf(line, sizeof line, "Page \"%s\" shown", titles[chooser.Selected()]);
        status.Output(line);
    }

    void volumeChanged(gadget *, int)
    {
        char line[32];
        snprintf(line, sizeof line, "Volume %d", volume.Value());
        volumeText.Output(line);
    }

    std::vector<std::unique_ptr<checkbox>> options;
    input name, mail;
    slider volume;
    output volumeText;
    text note;
    output status;
    // Groups after the gadgets they hold, the listgroup after its pages.
    group view, person, sound, about;
    listgroup chooser;
};

}  // namespace

std::unique_ptr<demo_page> listgroupPage() { return std::make_unique<Page>(); }
