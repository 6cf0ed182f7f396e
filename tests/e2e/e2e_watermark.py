#!/usr/bin/env python3
"""The watermark on the jobs that Linux programs send, through a real CUPS scheduler.

A private cupsd (cupsharness) with the sample queue that has *ZTWatermarkShowpage: True, set up as
the README says (poppler's renderer for PDF), gets a 3-page PDF, a text file and a PostScript job
made by cairo, each with a watermark; CUPS's own filters (pdftopdf, pdftops, texttopdf, pstops)
run in front of jobfilter. What reached the device file is rendered by Ghostscript with the PJL
taken off: the watermark's colour lies around the centre of the text box on every page (the first
page only with WMARKOnlyFirstTicket=1), and the page's own marks are still there.

Usage: e2e_watermark.py --jobfilter PATH --ppd-dir DIR [unittest arguments]
Exits 77 (skipped) only when cupsd cannot be started here.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_cups as e  # noqa: E402

# The settings of e2e_cups.WATERMARK draw (CONFIDENTIAL) in red at density 50, its 300 x 60 box
# turned by 45 degrees about the centre of a 612 x 792 page.
PAGE_CENTRE = (306.0, 396.0)
BOX_WIDTH, BOX_HEIGHT = 300.0, 60.0
RENDER_DPI = 24  # e2e_cups.render
BLUE = (0, 0, 255)  # the fixture's box on every page
FIRST_ONLY = tuple((n, "1" if n == e.W + "WMARKOnlyFirstTicket" else v) for n, v in e.WATERMARK)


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


def letter_pdf(source, path):
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sPAPERSIZE=letter",
                    "-dFIXEDMEDIA", "-sOutputFile=" + path, source], check=True, capture_output=True)


def text_file(path, pages):
    with open(path, "w") as f:
        for n in range(1, 60 * pages + 1):
            f.write(f"Line {n} of the meeting notes\n")


class WatermarkJobsTest(e.CupsTestCase):
    """Each job on its own queue (both made from the sample PPD) so that every device file holds one job."""

    @classmethod
    def add_queue(cls, name):
        device = cls.server.add_queue(name, os.path.join(e.PPD_DIR, e.ORDINARY))
        # The queue setup of the README: every page of a PDF or text job ends in its own showpage line.
        cls.server.run(["lpadmin", "-p", name, "-o", "pdftops-renderer-default=pdftops",
                        "-o", "PageSize=Letter"])
        return device

    @classmethod
    def prepare(cls):
        tmp = cls.tmp.name
        cls.pdf = os.path.join(tmp, "report.pdf")
        letter_pdf(e.FIXTURE, cls.pdf)
        cls.cairo_ps = os.path.join(tmp, "report-cairo.ps")
        subprocess.run(["pdftocairo", "-ps", cls.pdf, cls.cairo_ps], check=True, capture_output=True)
        cls.text = os.path.join(tmp, "notes.txt")
        text_file(cls.text, 2)
        cls.jobs = {}
        for name, document, options in (("pdf_every", cls.pdf, e.WATERMARK),
                                        ("pdf_first", cls.pdf, FIRST_ONLY),
                                        ("text_every", cls.text, e.WATERMARK),
                                        ("cairo_every", cls.cairo_ps, e.WATERMARK)):
            device = cls.add_queue(name)
            job_id = cls.server.submit(name, document, options, "Quarterly report", "carol")
            cls.jobs[name] = (job_id, device)

    def pages(self, name):
        """The job's PostScript as it reached the device, and its pages rendered."""
        job_id, device = self.jobs[name]
        self.finished(job_id)
        _, postscript, _ = e.split_output(e.read(device))
        self.assertTrue(postscript.endswith(b"\x04"), "no closing byte 4")
        return postscript, e.render(postscript[:-1], self.tmp.name, name)

    def assert_watermarked(self, page, number):
        count, centre = colour_centre(page, e.WATERMARK_RGB)
        self.assertGreater(count, 150, f"page {number}: no watermark colour")
        # The text's box is centred on the page; the text itself is a little wider than its box.
        self.assertLess(abs(centre[0] - PAGE_CENTRE[0]), 40, f"page {number}: watermark centred at {centre}")
        self.assertLess(abs(centre[1] - PAGE_CENTRE[1]), 40, f"page {number}: watermark centred at {centre}")

    def assert_not_watermarked(self, page, number):
        count, _ = colour_centre(page, e.WATERMARK_RGB)
        self.assertEqual(count, 0, f"page {number} has the watermark colour")

    def test_pdf_every_page(self):
        postscript, pages = self.pages("pdf_every")
        log = self.server.job_log(self.jobs["pdf_every"][0])
        self.assertRegex(log, r"Started filter \S+/pdftops ")
        # poppler's pages end in showpage lines; the block goes in front of each.
        self.assertEqual(postscript.count(b"\nshowpage\n"), e.FIXTURE_PAGES)
        self.assertEqual(postscript.count(b"gsave initgraphics\n1.00 0.50 0.50 setrgbcolor\n"),
                         e.FIXTURE_PAGES)
        self.assertEqual(len(pages), e.FIXTURE_PAGES)
        for n, page in enumerate(pages, 1):
            with self.subTest(page=n):
                self.assert_watermarked(page, n)
                self.assertGreater(e.count_colour(page, BLUE), 100, f"page {n} lost its own marks")

    def test_pdf_first_page_only(self):
        postscript, pages = self.pages("pdf_first")
        self.assertEqual(postscript.count(b"gsave initgraphics\n"), 1)
        self.assertEqual(len(pages), e.FIXTURE_PAGES)
        self.assert_watermarked(pages[0], 1)
        for n, page in enumerate(pages, 1):
            with self.subTest(page=n):
                if n > 1:
                    self.assert_not_watermarked(page, n)
                self.assertGreater(e.count_colour(page, BLUE), 100, f"page {n} lost its own marks")

    def test_text_job_every_page(self):
        _, pages = self.pages("text_every")
        self.assertEqual(len(pages), 2)
        for n, page in enumerate(pages, 1):
            with self.subTest(page=n):
                self.assert_watermarked(page, n)
                # the text's black lines
                self.assertGreater(e.count_colour(page, (0, 0, 0), tolerance=60), 100,
                                   f"page {n} has no text")

    def test_cairo_postscript_every_page(self):
        postscript, pages = self.pages("cairo_every")
        self.assertIn(b"%%Creator: cairo", postscript)
        self.assertEqual(len(pages), e.FIXTURE_PAGES)
        for n, page in enumerate(pages, 1):
            with self.subTest(page=n):
                self.assert_watermarked(page, n)
                self.assertGreater(e.count_colour(page, BLUE), 100, f"page {n} lost its own marks")


if __name__ == "__main__":
    e.main()
