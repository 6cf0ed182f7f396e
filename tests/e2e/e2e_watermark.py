#!/usr/bin/env python3
"""The watermark on the jobs that Linux programs send, through a real CUPS scheduler.

A private cupsd (cupsharness) gets the jobs of the producer table (producers.py: groff, man -t,
enscript, a2ps, cairo, a PDF and a text file through each of CUPS's PDF renderers), some also 2-up,
each once with a watermark and once without, each on a queue of its own made from the ordinary
sample PPD; CUPS's own filters (pdftopdf, pdftops, texttopdf, pstops) run in front of jobfilter.
What reached the device file is rendered by Ghostscript with the PJL taken off: on every page the
watermark's colour lies around the centre of the text box (the first page only with
WMARKOnlyFirstTicket=1), the page without the watermark has none of it, and the page's own marks are
still there. A watermark with only the three keys that ask for one, ZTWatermark from lp and
ZTWatermark as the queue's default (lpadmin -o ZTWatermark-default=...) draw the default grey mark
on every page.

Usage: e2e_watermark.py --jobfilter PATH --ppd-dir DIR [unittest arguments]
Exits 77 (skipped) only when cupsd cannot be started here.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_cups as e  # noqa: E402
import producers  # noqa: E402

# The settings of e2e_cups.WATERMARK draw (CONFIDENTIAL) in red at density 50, its 300 x 60 box
# turned by 45 degrees about the centre of a 612 x 792 page; on an A4 page that is 25 points off
# its centre.
PAGE_CENTRE = (306.0, 396.0)
RENDER_DPI = 24  # e2e_cups.render
FIRST_ONLY = tuple((n, "1" if n == e.W + "WMARKOnlyFirstTicket" else v) for n, v in e.WATERMARK)
THREE_KEYS = ((e.W + "WMARKNameTicket", "Draft"), (e.W + "WMARKTypeTicket", "0"),
              (e.W + "WMARKTextTicket", "(DRAFT)"))
DEFAULT_GREY = (179, 179, 179)  # black at the default density 30
TWO_UP = (("number-up", "2"),)
# The documents printed 2-up too.
TWO_UP_DOCS = ("groff", "enscript", "pdf")


def colour_centre(page, rgb, tolerance=3):
    """(count, centre in points from the bottom left) of the pixels near rgb."""
    width, height, pixels = page
    n = sx = sy = 0
    for i in range(0, len(pixels), 3):
        if (abs(pixels[i] - rgb[0]) <= tolerance and abs(pixels[i + 1] - rgb[1]) <= tolerance
                and abs(pixels[i + 2] - rgb[2]) <= tolerance):
            p = i // 3
            n += 1
            sx += p % width
            sy += p // width
    if n == 0:
        return 0, None
    scale = 72.0 / RENDER_DPI
    return n, ((sx / n + 0.5) * scale, (height - sy / n - 0.5) * scale)


def dark_pixels(page):
    """The pixels of the page's own marks: dark ones, which the watermark's light colours are not."""
    _, _, pixels = page
    return sum(1 for i in range(0, len(pixels), 3) if pixels[i] + pixels[i + 1] + pixels[i + 2] < 300)


class WatermarkJobsTest(e.CupsTestCase):
    """Each job on its own queue, so that every device file holds one job."""

    @classmethod
    def submit(cls, name, document, renderer, options, queue_options=()):
        device = cls.server.add_queue(name, os.path.join(e.PPD_DIR, e.ORDINARY),
                                      options=producers.RENDERERS[renderer] + ("PageSize=Letter",)
                                      + queue_options)
        cls.jobs[name] = (cls.server.submit(name, document, options, "Quarterly report", "carol"), device)

    @classmethod
    def prepare(cls):
        cls.docs, cls.left_out = producers.make(cls.tmp.name, e.FIXTURE)
        cls.jobs = {}
        cls.cases = []  # (name of the marked job, name of the same job unmarked, the PDF renderer or None)
        for doc, (path, renders) in cls.docs.items():
            for renderer in producers.RENDERERS if renders else ("gs",):
                for layout, extra in (("", ()),) + ((("-2up", TWO_UP),) if doc in TWO_UP_DOCS else ()):
                    name = f"{doc}-{renderer}{layout}"
                    cls.submit(name, path, renderer, e.WATERMARK + extra)
                    cls.submit(name + "-plain", path, renderer, extra)
                    cls.cases.append((name, name + "-plain", renderer if renders else None))
        cls.submit("pdf-first", cls.docs["pdf"][0], "gs", FIRST_ONLY)
        cls.submit("three-keys", cls.docs["groff"][0], "gs", THREE_KEYS)
        cls.submit("option", cls.docs["pdf"][0], "gs", (("ZTWatermark", "Draft"),))
        cls.submit("queue-default", cls.docs["text"][0], "gs", (), ("ZTWatermark-default=Confidential",))

    def pages(self, name):
        """The job's PostScript as it reached the device, and its pages rendered."""
        job_id, device = self.jobs[name]
        self.finished(job_id)
        _, postscript, _ = e.split_output(e.read(device))
        self.assertTrue(postscript.endswith(b"\x04"), "no closing byte 4")
        return postscript, e.render(postscript[:-1], self.tmp.name, name)

    def assert_marked(self, page, number, rgb=e.WATERMARK_RGB):
        count, centre = colour_centre(page, rgb)
        self.assertGreater(count, 150, f"page {number}: no watermark colour")
        if rgb == e.WATERMARK_RGB:
            # The text's box is centred on the sheet; the text itself is a little wider than its box.
            for got, want in zip(centre, PAGE_CENTRE):
                self.assertLess(abs(got - want), 40, f"page {number}: watermark centred at {centre}")

    def test_every_page_of_every_producer(self):
        creators = {"gs": b"%%Creator: GPL Ghostscript", "poppler": b"%Produced by poppler pdftops"}
        for name, plain, renderer in self.cases:
            with self.subTest(job=name):
                postscript, pages = self.pages(name)
                _, unmarked = self.pages(plain)
                if renderer is not None:
                    self.assertIn(creators[renderer], postscript[:512])
                self.assertEqual(len(pages), len(unmarked))
                self.assertGreater(len(pages), 0)
                # Once, in the end-of-page procedure, whatever operator ends the pages.
                self.assertEqual(postscript.count(b"currentpagedevice/EndPage get"), 1)
                for n, (page, plain_page) in enumerate(zip(pages, unmarked), 1):
                    self.assert_marked(page, n)
                    self.assertEqual(colour_centre(plain_page, e.WATERMARK_RGB)[0], 0, f"page {n}")
                    # The page's own marks: the watermark lies over a few of them at most.
                    own = dark_pixels(plain_page)
                    self.assertGreater(own, 0, f"page {n} has no marks of its own")
                    self.assertGreater(dark_pixels(page), 0.8 * own, f"page {n} lost its own marks")

    def test_first_page_only(self):
        _, pages = self.pages("pdf-first")
        self.assertEqual(len(pages), e.FIXTURE_PAGES)
        self.assert_marked(pages[0], 1)
        for n, page in enumerate(pages[1:], 2):
            self.assertEqual(colour_centre(page, e.WATERMARK_RGB)[0], 0, f"page {n} has the watermark colour")

    def test_three_keys_default_ticket_option_and_queue_default(self):
        for name in ("three-keys", "option", "queue-default"):
            with self.subTest(job=name):
                _, pages = self.pages(name)
                self.assertGreater(len(pages), 1)
                for n, page in enumerate(pages, 1):
                    self.assert_marked(page, n, DEFAULT_GREY)
                    self.assertGreater(dark_pixels(page), 0, f"page {n} has no marks of its own")


if __name__ == "__main__":
    e.main()
